#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "support/Gophernicus.h"

namespace {

// The script's "key value" lines.
std::map<std::string, std::string> observations(const QByteArray& output) {
  std::map<std::string, std::string> seen;
  for (const QByteArray& line : output.split('\n')) {
    const qsizetype blank = line.indexOf(' ');
    if (blank <= 0) continue;
    seen[line.left(blank).toStdString()] = line.mid(blank + 1).toStdString();
  }
  return seen;
}

// The real program on a display of its own with a window manager, as a desktop starts it: a
// search address shows its dialog, and a second start with a CSO address hands it to the
// running program, which shows the CSO dialog in front, while the second start ends with 0.
// A third start with an address that is not a gopher:// one has it told by the running one.
TEST(SecondStart, OpensTheAddressInTheRunningProgramAndEndsWithZero) {
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  QTemporaryDir work, config, runtime;
  ASSERT_TRUE(work.isValid() && config.isValid() && runtime.isValid());
  ASSERT_EQ(::chmod(runtime.path().toLocal8Bit().constData(), 0700), 0);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // a real X display this time
  env.remove("WAYLAND_DISPLAY");
  env.insert("TEMP", work.path());
  env.insert("XDG_CONFIG_HOME", config.path());
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  // Leaks inside the X libraries are none of this test's business.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");

  const QString base = QString("gopher://127.0.0.1:%1").arg(hole.port());
  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start("xvfb-run", {"-a", "bash", SKEIN_SOURCE_DIR "/tests/desktop/second-start.sh", SKEIN_BINARY,
                         base + "/7/search", base + "/2", "http://example.org/"});
  ASSERT_TRUE(run.waitForStarted(-1));
  // The script waits for each window to appear; ctest's time limit ends a stuck run.
  ASSERT_TRUE(run.waitForFinished(-1));
  const QByteArray output = run.readAllStandardOutput();
  SCOPED_TRACE(output.toStdString());
  EXPECT_EQ(run.exitCode(), 0);
  auto seen = observations(output);
  EXPECT_EQ(seen["first-dialog"], "Search");
  EXPECT_EQ(seen["second-exit"], "0");
  EXPECT_EQ(seen["handed-dialog"], "CSO Name Server");
  EXPECT_EQ(seen["active-is-first"], "yes");
  EXPECT_EQ(seen["frames"], "1");
  EXPECT_EQ(seen["bad-exit"], "0");
  EXPECT_EQ(seen["bad-told"], "Sorry!");
  EXPECT_EQ(seen["first-exit"], "0");
}

}  // namespace
