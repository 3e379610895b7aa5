#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "RecordingProgram.h"
#include "net/GophState.h"
#include "support/Modal.h"

namespace {

using Script = ScriptedServer::Script;

// Every kind of fetch ends its session itself: the server sees the client close the
// connection, and no socket is left behind in the session's state.
class SessionClose : public ActionFixture {
 protected:
  QTemporaryDir programDir;
};

TEST_F(SessionClose, EveryKindOfFetchClosesItsConnection) {
  RecordingProgram viewer(programDir.path().toStdString(), "viewer");
  app().GOPHGRPH = viewer.path();
  const struct {
    const char* name;
    char type;
    std::string reply;
    std::vector<modal::Action> answers;
  } cases[] = {
      {"menu", '1', "0Doc\t/d\th\t70\r\n", {}},
      {"menu with nothing to list", '1', "3Error\t\terror.host\t1\r\n", {}},
      {"text document", '0', "line\r\n.\r\n", {}},
      {"text document without its end mark", '0', "line\r\n", {}},
      {"search", '7', "0Found\t/f\th\t70\r\n", {modal::type("words")}},
      {"CSO query", '2', "501:No matches.\r\n", {modal::type("ada")}},
      {"binary", '9', "bytes", {modal::chooseFile(workPath("saved.bin")), modal::press("OK")}},
      {"image", 'G', "GIF89a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemServer item{Script(c.reply)};
    ASSERT_TRUE(item.ok());
    modal::Answers answers(c.answers);
    openEntry("[?] Item", record(c.type, "/item", item));
    EXPECT_EQ(answers.used(), c.answers.size());
    EXPECT_EQ(answers.unexpected(), 0u);
    EXPECT_TRUE(item.server.closedByClient());
    EXPECT_EQ(app().goph.SOCK, sock::INVALID_SOCKET);
  }
}

}  // namespace
