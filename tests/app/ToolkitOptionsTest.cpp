// Qt's own options on the real program's command line and in its manual page: Qt gets them
// with their values, and the addresses around them still open. The program runs as a process of its own without any
// display in its environment, so it can only start when Qt got -platform offscreen.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "support/ScriptedServer.h"

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QThread::msleep(20);
  return done();
}

struct ProgramRun {
  QTemporaryDir config, work, runtime;
  QProcess process;

  explicit ProgramRun(const QStringList& args) {
    ::chmod(runtime.path().toLocal8Bit().constData(), 0700);
    // The settings open nothing at start: every fetch comes from the command line.
    std::ofstream(config.path().toStdString() + "/skein.ini", std::ios::binary)
        << "[Startup]\r\nnewgopher=0\r\nopenbookmark=0\r\n";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(display);
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("TEMP", work.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(env);
    process.start(SKEIN_BINARY, args);
  }
  ~ProgramRun() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Ends the program as logging out does; it exits as File > Exit does.
  bool end() {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    return process.waitForFinished(30000);
  }
};

TEST(ToolkitOptions, QtGetsItsOptionsAndTheAddressesAfterThemOpen) {
  ScriptedServer srv(ScriptedServer::Script("Hello\r\n.\r\n"));
  ASSERT_TRUE(srv.ok());
  const QString at = QString::fromStdString("gopher://127.0.0.1:" + srv.portText());
  // Every value that looks like an address or an option is the option's own.
  ProgramRun run({"-platform", "offscreen", "--style", "Fusion", "-qwindowtitle", at + "/0title",
           "-widgetcount", "-stylesheet=", at + "/0first", "-reverse", "-title", "--help",
           at + "/0second"});
  ASSERT_TRUE(run.process.waitForStarted(-1));
  ASSERT_TRUE(waitFor([&] { return srv.connections() >= 2 || run.process.state() == QProcess::NotRunning; }))
      << run.process.readAllStandardError().toStdString();
  ASSERT_EQ(srv.connections(), 2u) << run.process.readAllStandardError().toStdString();
  EXPECT_EQ(srv.request(0), "first\r\n");
  EXPECT_EQ(srv.request(1), "second\r\n");
  ASSERT_TRUE(run.end());
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);
  // -widgetcount has Qt count the widgets as the application ends.
  const std::string said = run.process.readAllStandardError().toStdString();
  EXPECT_NE(said.find("Widgets left:"), std::string::npos) << said;
  EXPECT_EQ(srv.connections(), 2u);
}

TEST(ToolkitOptions, AnOptionNeitherQtNorTheProgramKnowsIsRefused) {
  struct Case {
    const char* name;
    QStringList args;
    const char* says;
  };
  const Case cases[] = {
      {"unknown", {"-platform", "offscreen", "-frobnicate"}, "skein: unknown option '-frobnicate'\n"},
      {"a joined value Qt does not take", {"-platform=offscreen"}, "skein: unknown option '-platform=offscreen'\n"},
      {"no value", {"-platform", "offscreen", "-style"}, "skein: option '-style' needs a value\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(c.args);
    ASSERT_TRUE(run.process.waitForFinished(30000));
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 2);
    const std::string said = run.process.readAllStandardError().toStdString();
    EXPECT_EQ(said, std::string(c.says) + "Try 'skein --help' for more information.\n");
  }
}

// The manual page names every option the program takes, Qt's included.
TEST(ToolkitOptions, ManualPageNamesEachOfThem) {
  std::ifstream in(SKEIN_SOURCE_DIR "/data/skein.1");
  ASSERT_TRUE(in) << "no manual page";
  std::stringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  // roff writes a dash as "\-".
  for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at))
    page.erase(at, 1);
  // "-style" is not named by "-stylesheet".
  const auto names = [&page](const std::string& option) {
    for (std::size_t at = page.find(option); at != std::string::npos; at = page.find(option, at + 1)) {
      const std::size_t end = at + option.size();
      if (end == page.size() || !(std::islower(static_cast<unsigned char>(page[end])) != 0)) return true;
    }
    return false;
  };
  for (const ToolkitOption& option : toolkitOptions())
    EXPECT_TRUE(names("-" + std::string(option.name))) << option.name;
}

}  // namespace
