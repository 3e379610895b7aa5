#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <fstream>
#include <map>
#include <string>

#include "desktop/RunFolders.h"
#include "support/Gophernicus.h"
#include "support/RunToEnd.h"
#include "support/ScriptObservations.h"

namespace {

// A key's value in the desktop entry that installing puts in place.
std::string desktopEntryValue(const std::string& key) {
  std::ifstream entry(SKEIN_SOURCE_DIR "/data/org.skein_gopher.Skein.desktop");
  for (std::string line; std::getline(entry, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(no " + key + " in the desktop entry)";
}

// The real program on a display of its own with a window manager, as a desktop starts it, with
// a stale socket left by a crash: a search address shows its dialog, and a second start with a
// CSO address, made while that dialog still waits and another program has the focus, hands it
// to the running program, which comes to the front at once, and ends with 0; once the search
// is answered, the CSO dialog shows in front. A menu address handed over likewise brings the
// frame to the front, also from a start that names the display with -display while DISPLAY
// names another; a start that hands its address over loads nothing of Qt. A start with an
// address that is not a gopher:// one has it told by the running program. Two starts at the
// same moment make one program.
TEST(SecondStart, OpensTheAddressInTheRunningProgramAndEndsWithZero) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  const ProcessFolders folders;
  ASSERT_TRUE(folders.ok());
  QProcessEnvironment env = xDisplayEnvironment();
  env.remove("QT_QPA_PLATFORM");  // a real X display this time
  folders.nameIn(env);

  const QString base = QString("gopher://127.0.0.1:%1").arg(hole.port());
  // Every wait of the script is bounded; ctest's time limit is the last resort.
  const RunResult run =
      runToEnd("xvfb-run",
               {"-a", "bash", SKEIN_SOURCE_DIR "/tests/desktop/second-start.sh", SKEIN_BINARY,
                base + "/7/search", base + "/2", base + "/1/dir", "http://example.org/"},
               env, QProcess::ForwardedErrorChannel);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  SCOPED_TRACE(run.output.toStdString());
  EXPECT_EQ(run.exitCode, 0);
  auto seen = observations(run.output);
  EXPECT_EQ(seen["first-dialog"], "Search");
  EXPECT_EQ(seen["socket-taken"], "yes") << "the stale socket is replaced before start-up ends";
  EXPECT_EQ(seen["second-exit"], "0");
  EXPECT_EQ(seen["frames-meanwhile"], "1") << "no second program while the first asks";
  EXPECT_EQ(seen["in-front-meanwhile"], "yes") << "the busy program shows at once that it has the address";
  EXPECT_EQ(seen["handed-dialog"], "CSO Name Server");
  EXPECT_EQ(seen["active-is-first"], "yes");
  EXPECT_EQ(seen["frames"], "1");
  EXPECT_EQ(seen["menu-exit"], "0");
  EXPECT_EQ(seen["menu-start-loaded-qt"], "no") << "a start that hands over loads nothing of Qt";
  EXPECT_EQ(seen["menu-in-front"], "yes");
  EXPECT_EQ(seen["display-option-exit"], "0") << "-display names the program that gets the address";
  EXPECT_EQ(seen["bad-exit"], "0");
  EXPECT_EQ(seen["bad-told"], "Sorry!");
  EXPECT_EQ(seen["first-exit"], "0");
  EXPECT_EQ(seen["twin-exit"], "0") << "two starts at the same moment make one program";
  EXPECT_EQ(seen["wm-class"], desktopEntryValue("StartupWMClass"))
      << "task bars find the desktop entry of the program's windows";
}

}  // namespace
