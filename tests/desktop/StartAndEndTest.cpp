// Start-up and shutdown as a desktop user meets them: Xvfb with openbox, real X input sent
// with xdotool, the program in this process (its state read with Qt's own API) or the real
// binary as a process of its own.
//
// The one test that ctest runs outside starts a display with a window manager and runs the
// InSession tests of this binary on it; they skip themselves anywhere else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "app/WinMain.h"
#include "bookmarks/TBookMark.h"
#include "browser/FetchText.h"
#include "browser/TLBoxConnect.h"
#include "desktop/InProgram.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"
#include "support/Modal.h"
#include "support/RunToEnd.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;
using namespace inprogram;

namespace {

constexpr int CascadeId = 24337;  // Window > Cascade

}  // namespace

// ---------------------------------------------------------------------------------------
// The one test ctest runs: a display, a window manager, and the InSession tests on them.

TEST(DesktopSession, StartUpKeyboardAndSignalsUnderAWindowManager) {
  if (inSession()) GTEST_SKIP() << "already on the display";
  QProcessEnvironment env = xDisplayEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");  // a real X display this time
  env.insert(SessionVariable, "1");
  const RunResult run =
      runToEnd("xvfb-run",
               {"-a", "bash", SKEIN_SOURCE_DIR "/tests/desktop/in-session.sh",
                QCoreApplication::applicationFilePath(), "--gtest_filter=InSession.*"},
               env, QProcess::MergedChannels);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ]")) << run.output.toStdString();
}

// ---------------------------------------------------------------------------------------
// On the display.

// Against a home server that never answers, the frame is on screen at once, at its outer
// place and size, while the fetch waits; Escape from the keyboard ends the wait with the
// notice of an empty reply, and the bookmark and home windows are then staircased as
// Window > Cascade makes them.
TEST(InSession, FrameIsOnScreenWhileTheHomeServerIsSilent) {
  SKIP_OUTSIDE_SESSION();
  ScriptedServer silent(ScriptedServer::Script("").hold());
  ASSERT_TRUE(silent.ok());
  const RunFolders folders(settings(silent, "newgopher=1\r\nopenbookmark=1\r\n"));
  ASSERT_TRUE(folders.ok());

  QElapsedTimer clock;
  clock.start();
  qint64 mappedAfter = -1;
  bool escapeSent = false;
  QRect outer;
  std::string notice;
  std::vector<QRect> cascaded, byHand;
  const int status = runProgram(folders, [&](TMainWindow* frame) {
    if (frame->HWindow() == nullptr) return;
    QWidget* window = frame->HWindow();
    if (mappedAfter < 0) {
      if (window->windowHandle() != nullptr && window->windowHandle()->isExposed())
        mappedAfter = clock.elapsed();
      return;
    }
    if (!escapeSent) {
      // The home window's request is sent and the reply awaited: the frame must be usable
      // meanwhile.
      if (silent.receivedSoFar() != "\r\n" || !app().sockets.inBlockingCall) return;
      outer = window->frameGeometry();
      keys({"Escape"});
      escapeSent = true;
      return;
    }
    if (!idle()) return;
    const auto menus = browserWindows(frame);
    if (menus.size() != 1 || frame->bookmarkWindow() == nullptr) return;
    if (menus[0]->notice() != nullptr) notice = menus[0]->notice()->GetText();
    cascaded = {frame->bookmarkWindow()->subWindow()->geometry(), menus[0]->subWindow()->geometry()};
    frame->Command(CascadeId);
    byHand = {frame->bookmarkWindow()->subWindow()->geometry(), menus[0]->subWindow()->geometry()};
    frame->Command(cmd::Exit);
  });
  EXPECT_EQ(status, 0);
  ASSERT_GE(mappedAfter, 0) << "the frame never came on screen";
  // Far below the 60 s the fetch would wait: the frame did not wait for it.
  EXPECT_LT(mappedAfter, 5000);
  EXPECT_TRUE(escapeSent) << "the fetch never started";
  // Outer window, title bar included, on screen.
  EXPECT_EQ(outer, QRect(5, 5, 630, 470));
  EXPECT_EQ(notice, std::string(fetchtext::NothingFound));
  ASSERT_EQ(cascaded.size(), 2u);
  for (const QRect& g : cascaded) {
    EXPECT_GE(g.width(), 300) << g.width();
    EXPECT_GE(g.height(), 200) << g.height();
  }
  EXPECT_GT(cascaded[1].x(), cascaded[0].x());
  EXPECT_GT(cascaded[1].y(), cascaded[0].y());
  EXPECT_EQ(cascaded, byHand);
}

// The first keys after start-up reach the home menu, every time: Enter opens its highlighted
// first row at once; Ctrl+F6 and Ctrl+Shift+Tab switch windows, Ctrl+F4 closes the active one
// through its close path, Alt+F4 the frame. No mouse anywhere.
TEST(InSession, FirstKeysReachTheActiveWindowAndTheKeyboardDoesEverything) {
  SKIP_OUTSIDE_SESSION();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScriptedServer text(ScriptedServer::Script("Some text.\r\n.\r\n"));
    ScriptedServer home(ScriptedServer::Script("0Read me\t/readme\t127.0.0.1\t" + text.portText() +
                                               "\r\n1Elsewhere\t/x\t127.0.0.1\t70\r\n.\r\n"));
    ASSERT_TRUE(text.ok() && home.ok());
    const RunFolders folders(settings(home, "newgopher=1\r\n"));
    ASSERT_TRUE(folders.ok());
    int stage = 0;
    std::vector<std::string> seen;
    const int status = runProgram(folders, [&](TMainWindow* frame) {
      if (!idle()) return;
      const std::size_t open = frame->ChildWindows().size();
      // A text window is named as its menu row shows it, type blank and all.
      auto readMe = [](const TWindow* w) { return w->Title.find("Read me") != std::string::npos; };
      TWindow* active = frame->ActiveChild();
      switch (stage) {
        case 0:  // the home menu is shown and the program idle: the very first key
          if (open != 1 || home.connections() != 1) return;
          keys({"Return"});
          stage = 1;
          break;
        case 1:  // the text window opened from the first row, in front
          if (open != 2 || active == nullptr || !readMe(active)) return;
          seen.push_back("opened Read me");
          keys({"ctrl+F6"});
          stage = 2;
          break;
        case 2:
          if (active == nullptr || readMe(active)) return;
          seen.push_back("next " + active->Title);
          keys({"ctrl+shift+Tab"});
          stage = 3;
          break;
        case 3:
          if (active == nullptr || !readMe(active)) return;
          seen.push_back("previous Read me");
          keys({"ctrl+F4"});
          stage = 4;
          break;
        case 4:
          if (open != 1) return;
          seen.push_back("closed, left " + frame->ChildWindows()[0]->Title);
          keys({"alt+F4"});
          stage = 5;
          break;
        default:
          break;
      }
    }, 15000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened Read me", "next Home Gopher Server",
                                              "previous Read me", "closed, left Home Gopher Server"}));
    EXPECT_EQ(stage, 5);
  }
}

// SIGTERM, SIGHUP and SIGINT run Exit: the bookmark set in this run is saved, this run's
// temporary images are deleted, and the run ends with 0.
TEST(InSession, SignalsRunTheExitCommand) {
  SKIP_OUTSIDE_SESSION();
  ScriptedServer home(ScriptedServer::Script("1Kept as a bookmark\t/kept\t127.0.0.1\t7070\r\n.\r\n"));
  ASSERT_TRUE(home.ok());
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    const RunFolders folders(settings(home, "newgopher=1\r\nopenbookmark=1\r\n") +
                             "[Image Viewer]\r\ndelimage=1\r\n");
    ASSERT_TRUE(folders.ok());
    const std::string ini = folders.settingsFile();
    std::string image;
    int stage = 0;
    bool sent = false;
    const modal::AnsweredByTheTest keysAnswer;  // the name dialog gets a real Return
    const int status = runProgram(folders, [&](TMainWindow* frame) {
      if (sent || !idle() || frame->bookmarkWindow() == nullptr ||
          browserWindows(frame).size() != 1)
        return;
      switch (stage) {
        case 0:
          frame->mdiArea()->setActiveSubWindow(browserWindows(frame)[0]->subWindow());
          // Run from the message loop, as the menu runs it: it asks for the bookmark's name.
          QTimer::singleShot(0, [frame] { frame->Command(cmd::SetBookmark); });
          stage = 1;
          break;
        case 1:
          // The name dialog has the keyboard.
          if (QApplication::activeModalWidget() == nullptr ||
              !QApplication::activeModalWidget()->isActiveWindow())
            return;
          keys({"Return"});  // the name proposed
          stage = 2;
          break;
        case 2:
          if (QApplication::activeModalWidget() != nullptr || frame->bookmarkWindow()->bookList()->GetCount() != 1)
            return;
          // A picture viewed in this run, as the image item leaves it.
          image = app().GOPHWKDR + "/" + app().IMAGFLNM + "1.gif";
          writeFile(image, "GIF89a");
          app().DELEFILE = 1;
          sent = true;
          ::kill(::getpid(), sig);
          break;
        default:
          break;
      }
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(sent);
    EXPECT_NE(readFile(ini).find("[bookmark1]\r\ntype=1\r\nname=Kept as a bookmark\r\npath=/kept\r\n"
                                 "host=127.0.0.1\r\nport=7070\r\n"),
              std::string::npos)
        << readFile(ini);
    EXPECT_FALSE(fs::exists(image)) << image;
  }
}

// A signal read while a download's connect waits cancels the connect; what the transfer cut
// short would then stop to say must not keep the exit waiting: the program ends by itself,
// with nothing left under the chosen name or in a temporary file.
TEST(InSession, ASignalWhileADownloadConnectsEndsTheProgram) {
  SKIP_OUTSIDE_SESSION();
  StalledListener stalled;  // a connect to it waits until given up
  ASSERT_TRUE(stalled.ok());
  ScriptedServer home(ScriptedServer::Script("9Big\t/big.bin\t127.0.0.1\t" + stalled.portText() +
                                             "\r\n.\r\n"));
  ASSERT_TRUE(home.ok());
  const RunFolders folders(settings(home, "newgopher=1\r\n"));
  ASSERT_TRUE(folders.ok());
  const std::string saved = folders.workPath() + "/big.bin";
  modal::Answers answers({modal::chooseFile(saved)});
  int stage = 0;
  const int status = runProgram(folders, [&](TMainWindow* frame) {
    switch (stage) {
      case 0:  // the home menu is shown: its one row is the download
        if (!idle() || frame->ChildWindows().size() != 1 || home.connections() != 1) return;
        keys({"Return"});
        stage = 1;
        break;
      case 1:  // the name is chosen and the connect waits
        if (QApplication::activeModalWidget() != nullptr || !app().sockets.inBlockingCall) return;
        ::kill(::getpid(), SIGTERM);
        stage = 2;
        break;
      default:
        break;
    }
  }, 10000);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(stage, 2) << "the connect never waited";
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_FALSE(fs::exists(saved));
  for (const auto& entry : fs::directory_iterator(folders.workPath()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".skein-download-")) << entry.path();
}

// The real binary as a process of its own, ended by signals in the middle of its work.
TEST(InSession, SignalsEndStalledTransfersAndASecondOneEndsAtOnce) {
  SKIP_OUTSIDE_SESSION();
  struct Run {
    ProcessFolders folders;
    QProcess process;
    explicit Run(const std::string& ini, const QStringList& args = {}, bool hangUpIgnored = false)
        : folders(ini) {
      EXPECT_TRUE(folders.ok());
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      folders.nameIn(env);
      process.setProcessEnvironment(env);
      process.setProcessChannelMode(QProcess::MergedChannels);
      // As nohup starts it.
      if (hangUpIgnored) process.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
      process.start(SKEIN_BINARY, args);
    }
    ~Run() {
      if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
      }
      // Whatever the sanitizers found on the way out is a fault of the program's.
      const QByteArray said = process.readAll();
      EXPECT_FALSE(said.contains("Sanitizer")) << said.toStdString();
    }
    // Makes the program's window of that title the active one, then presses the keys.
    bool press(const QString& title, const QStringList& names) const {
      const std::string id = window(title);
      if (id.empty()) return false;
      // Asked of the window manager only when needed: openbox does not say so again for a
      // dialog that already has the keyboard.
      auto active = [] {
        QProcess get;
        get.start("xdotool", {"getactivewindow"});
        get.waitForFinished(-1);
        return get.readAllStandardOutput().trimmed().toStdString();
      };
      if (active() != id) QProcess::execute("xdotool", {"windowactivate", QString::fromStdString(id)});
      QElapsedTimer clock;
      clock.start();
      while (active() != id && clock.elapsed() < 5000) QThread::msleep(20);
      keys(names);
      return true;
    }
    void signal(int sig) const { ::kill(static_cast<pid_t>(process.processId()), sig); }
    std::vector<std::string> workFiles() const {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(folders.workPath()))
        names.push_back(e.path().filename().string());
      return names;
    }
    // The id of the program's top-level window of that title, once it is on screen.
    std::string window(const QString& title, int seconds = 10) const {
      QProcess search;
      search.start("timeout", {QString::number(seconds), "xdotool", "search", "--sync", "--all", "--onlyvisible",
                               "--pid", QString::number(process.processId()), "--name",
                               "^" + QRegularExpression::escape(title) + "$"});
      search.waitForFinished(-1);
      return search.readAllStandardOutput().split('\n').value(0).toStdString();
    }
  };
  auto waitFor = [](const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QThread::msleep(20);
    return done();
  };

  {
    SCOPED_TRACE("SIGTERM while the home menu's fetch waits for a silent server");
    ScriptedServer silent(ScriptedServer::Script("").hold());
    ASSERT_TRUE(silent.ok());
    Run run(settings(silent, "newgopher=1\r\n"), {}, true);
    ASSERT_TRUE(run.process.waitForStarted(-1));
    ASSERT_TRUE(waitFor([&] { return silent.connections() == 1; }));
    // Started under nohup, a hang-up is nothing to it.
    run.signal(SIGHUP);
    EXPECT_FALSE(run.process.waitForFinished(500));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(10000)) << "the fetch was not cancelled";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
  }
  {
    SCOPED_TRACE("SIGTERM while a binary download stalls");
    ScriptedServer stalled(ScriptedServer::Script(std::string(5000, 'x')).hold());
    ASSERT_TRUE(stalled.ok());
    Run run(settings(stalled, "newgopher=0\r\n"),
            {QString("gopher://127.0.0.1:%1/9/big.bin").arg(stalled.port())});
    ASSERT_TRUE(run.process.waitForStarted(-1));
    ASSERT_TRUE(run.press("File Save As", {"Return"}));  // the name proposed
    // Part of the file has arrived and waits in its hidden temporary file.
    ASSERT_TRUE(waitFor([&] {
      for (const std::string& name : run.workFiles())
        if (name.starts_with(".skein-download-")) return true;
      return false;
    }));
    run.signal(SIGTERM);
    ASSERT_TRUE(run.process.waitForFinished(10000)) << "the download was not cancelled";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_EQ(run.workFiles(), std::vector<std::string>{}) << "no temporary, nothing under the name";
  }
  {
    SCOPED_TRACE("a second ^C while the orderly exit waits for the user");
    ScriptedServer home(ScriptedServer::Script("1Sub\t/s\t127.0.0.1\t70\r\n.\r\n"));
    ASSERT_TRUE(home.ok());
    Run run(settings(home, "newgopher=1\r\nopenbookmark=1\r\n"));
    ASSERT_TRUE(run.process.waitForStarted(-1));
    // A command waits for start-up to finish: once its dialog shows, the bookmarks are read
    // and the home menu is there.
    ASSERT_TRUE(run.press("Skein for Windows", {"alt+s", "c"}));
    ASSERT_TRUE(run.press("Configuration", {"Escape"}));
    // A bookmark set in this run, for the exit to save.
    ASSERT_TRUE(run.press("Skein for Windows", {"alt+b", "s"}));
    ASSERT_TRUE(run.press("Set Bookmark", {"Return"}));
    // The bookmark save at Exit cannot be written: the exit stops to say so.
    fs::remove_all(run.folders.configPath());
    run.signal(SIGINT);
    ASSERT_FALSE(run.window("Sorry!").empty()) << "the failed save was not told";
    QElapsedTimer clock;
    clock.start();
    run.signal(SIGINT);
    ASSERT_TRUE(run.process.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
  }
}
