#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "RecordingProgram.h"
#include "support/Modal.h"

namespace {

using Args = std::vector<std::string>;

class Telnet : public ActionFixture {
 protected:
  QTemporaryDir programDir;
};

TEST_F(Telnet, StartsTerminalWithHostAndPortWhenItNamesOne) {
  const struct {
    const char* name;
    char type;
    const char* port;
    Args args;
  } cases[] = {
      {"port 0", '8', "0", {"-e", "telnet", "bbs.example"}},
      {"port 23", '8', "23", {"-e", "telnet", "bbs.example", "23"}},
      {"port 023", '8', "023", {"-e", "telnet", "bbs.example"}},
      {"empty port", '8', "", {"-e", "telnet", "bbs.example"}},
      {"tn3270", 'T', "23", {"-e", "tn3270", "bbs.example", "23"}},
      {"five-digit port", '8', "65535", {"-e", "telnet", "bbs.example", "65535"}},
      {"lower-case tn3270", 't', "0", {"-e", "tn3270", "bbs.example"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    RecordingProgram rec(programDir.path().toStdString(), "term" + std::to_string(n++));
    app().GOPHTELN = rec.path() + " -e telnet";
    app().GOPHT327 = rec.path() + " -e tn3270";
    modal::Answers none({});
    openEntry("[T] Session", std::string(1, c.type) + "\t\tbbs.example\t" + c.port);
    EXPECT_EQ(rec.waitForArguments(), c.args) << c.name;
    EXPECT_EQ(none.seen().size(), 0u) << c.name << ": no information box without a login name";
    EXPECT_EQ(app().ITEMFLAG, '1');
  }
}

TEST_F(Telnet, TellsLoginNameBeforeStarting) {
  RecordingProgram rec(programDir.path().toStdString());
  app().GOPHTELN = rec.path();
  modal::Answers answers({modal::press("OK")});
  openEntry("[T] Library", "8\tguest\tlib.example\t0");
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "When connected, log in as guest\r\n");
  EXPECT_EQ(answers.seen()[0].caption, "information");
  EXPECT_EQ(rec.waitForArguments(), (Args{"lib.example"}));

  // A login name cannot turn the message round; the terminal still gets its host.
  modal::Answers turned({modal::press("OK")});
  openEntry("[T] Library", "8\t\xe2\x80\xaenimda\tlib.example\t0");
  ASSERT_EQ(turned.seen().size(), 1u);
  EXPECT_EQ(turned.seen()[0].text, "When connected, log in as \xe2\x87\x90nimda\r\n");
}

TEST_F(Telnet, HostileHostOrMissingProgramStartsNothing) {
  RecordingProgram rec(programDir.path().toStdString());
  app().GOPHTELN = rec.path();
  const struct {
    const char* name;
    std::string record;
  } cases[] = {
      {"command after semicolon", "8\t\t; touch x\t23"},
      {"option as host", "8\t\t-oProxyCommand=x\t23"},
      {"blank in host", "8\t\ta b\t23"},
      {"empty host", "8\t\t\t23"},
      {"option as port", "8\t\thost\t-x"},
      // The whole port field counts, not the five characters a Gopher request keeps.
      {"twenty-digit port", "8\t\thost\t12345678901234567890"},
      {"six-digit port", "8\t\thost\t700001"},
      {"port past the highest", "8\t\thost\t65536"},
      {"tn3270 six-digit port", "T\t\thost\t700001"},
      {"port with further field", "8\t\thost\t23x\t+"},
  };
  for (const auto& c : cases) {
    modal::Answers answers({modal::press("OK")});
    openEntry("[T] Session", c.record);
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].text, "Telnet not available") << c.name;
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!") << c.name;
  }
  EXPECT_FALSE(rec.wasStarted());

  app().GOPHTELN = programDir.filePath("no-such-terminal").toStdString();
  modal::Answers answers({modal::press("OK")});
  openEntry("[T] Session", "8\t\thost\t23");
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].text, "Telnet not available");
}

}  // namespace
