#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <string>

#include "desktop/RunFolders.h"
#include "support/Gophernicus.h"
#include "support/RunToEnd.h"
#include "support/ScriptObservations.h"

namespace {

// The real program on a display of its own with a window manager and the accessibility bus, as
// a desktop with a screen reader runs it: a document from a real server is read over AT-SPI,
// its text as shown (a UTF-8 line and a Latin-1 line decoded each on its own), the caret and a
// selection the user makes with the keyboard, all in characters of the shown text.
TEST(DocumentAccessibility, ScreenReadersReadTheTextCaretAndSelectionOverAtSpi) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  ASSERT_TRUE(hole.addFile("read.txt", "First line caf\xC3\xA9\nsecond d\xE9j\xE0\nthird\n"));
  const ProcessFolders folders;
  ASSERT_TRUE(folders.ok());
  QProcessEnvironment env = xDisplayEnvironment();
  env.remove("QT_QPA_PLATFORM");  // a real X display this time
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  folders.nameIn(env);

  // The script waits for the window and the text.
  const RunResult run = runToEnd(
      "dbus-run-session",
      {"--", "xvfb-run", "-a", "bash", SKEIN_SOURCE_DIR "/tests/desktop/document-accessibility.sh",
       SKEIN_BINARY, QString("gopher://127.0.0.1:%1/0/read.txt").arg(hole.port())},
      env, QProcess::ForwardedErrorChannel);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  SCOPED_TRACE(run.output.toStdString());
  EXPECT_EQ(run.exitCode, 0);
  auto seen = observations(run.output);

  // Shown: "First line caf\u00e9" 0-14, line end 15, "second d\u00e9j\u00e0" 16-26, line end 27,
  // "third" 28-32, line end 33, and the empty last line.
  EXPECT_EQ(seen["shown-views"], "1");
  EXPECT_EQ(seen["shown-role"], "\"text\"");
  EXPECT_EQ(seen["shown-text"], "\"First line caf\\u00e9\\nsecond d\\u00e9j\\u00e0\\nthird\\n\"");
  EXPECT_EQ(seen["shown-count"], "34");
  EXPECT_EQ(seen["shown-caret"], "0") << "a fetched document opens at its beginning";
  EXPECT_EQ(seen["shown-selections"], "0");
  EXPECT_EQ(seen["shown-line"], "[\"second d\\u00e9j\\u00e0\\n\", 16, 28]");

  EXPECT_EQ(seen["selected-selections"], "1");
  EXPECT_EQ(seen["selected-selection"], "[16, 27]");
  EXPECT_EQ(seen["selected-caret"], "27");

  EXPECT_EQ(seen["moved-selections"], "0");
  EXPECT_EQ(seen["moved-caret"], "33") << "Down keeps the column as far as the line allows";
  EXPECT_EQ(seen["exit"], "0");
}

// Screen readers hear of a streaming document when it is shown, not once per line, and of the
// user's edits at once: the view's case for this, run on a real display with the
// accessibility bus, where Qt's bridge is active (the offscreen platform has none).
TEST(DocumentAccessibility, ScreenReadersHearOfTextChangesOnARealDisplay) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), 0700), 0);
  QProcessEnvironment env = xDisplayEnvironment();
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  env.insert("XDG_RUNTIME_DIR", runtime.path());

  const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
  const RunResult run = runToEnd(
      "dbus-run-session",
      {"--", "xvfb-run", "-a", "bash", "-c",
       "/usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 0.5; \"$0\" \"$1\"", self,
       "--gtest_filter=EditTest.ScreenReadersHearOfAStreamingDocumentWhenItIsShownAndOfEditsAtOnce"},
      env, QProcess::MergedChannels);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  const QString output = QString::fromLocal8Bit(run.output);
  SCOPED_TRACE(output.toStdString());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the case ran and held";
  EXPECT_FALSE(output.contains("SKIPPED")) << "the bridge was active";
}

}  // namespace
