#pragma once
// The whole program run in the test's own process on a real X display with a window manager,
// driven by a step that the test gives: the InSession tests of tests/desktop/ use it. They
// run on the display that DesktopSession starts and skip themselves anywhere else.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Commands.h"
#include "app/TMainWindow.h"
#include "app/WinMain.h"
#include "browser/TLBoxConnect.h"
#include "desktop/RunFolders.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace inprogram {

inline constexpr char SessionVariable[] = "SKEIN_IN_SESSION";

inline bool inSession() { return !qEnvironmentVariableIsEmpty(SessionVariable); }

// A settings file whose home server listens on 127.0.0.1 at homePort, with these [Startup]
// lines.
inline std::string settings(const std::string& homePort, const std::string& startup) {
  return "[Host Information]\r\nhost=127.0.0.1\r\nport=" + homePort + "\r\n[Startup]\r\n" + startup;
}
inline std::string settings(const ScriptedServer& home, const std::string& startup) {
  return settings(home.portText(), startup);
}

// Real key presses through the X server: they reach whatever window has the X focus.
inline void keys(const QStringList& names) {
  QStringList args{"key", "--clearmodifiers"};
  args += names;
  QProcess::execute("xdotool", args);
}

inline std::vector<TLBoxConnect*> browserWindows(TMainWindow* frame) {
  std::vector<TLBoxConnect*> found;
  for (TWindow* w : frame->ChildWindows())
    if (auto* b = dynamic_cast<TLBoxConnect*>(w)) found.push_back(b);
  return found;
}

// The whole program in this process, driven by `step` every 20 ms from inside its message
// loop and inside every loop nested in it (a fetch, a dialog, a menu) alike, once the frame
// exists and given it: a step never waits itself. Returns WinMain's status. A run that takes
// longer than limitMs fails the test and is ended with Exit: a menu or dialog still open is
// closed first, since Exit waits until its loop has ended, and so is any that Exit itself shows.
inline int runProgram(const RunFolders& folders, const std::function<void(TMainWindow* frame)>& step,
                      int limitMs = 30000) {
  resetAppState();
  ScopedEnv config("XDG_CONFIG_HOME", folders.configPath());
  ScopedEnv temp("TEMP", folders.workPath());
  QElapsedTimer clock;
  clock.start();
  bool timedOut = false;
  bool exitSent = false;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (!timedOut && clock.elapsed() <= limitMs) {
      if (TMainWindow* frame = app().CALLWINDOW) step(frame);
      return;
    }
    if (!timedOut) ADD_FAILURE() << "the run took too long";
    timedOut = true;
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      return;
    }
    if (exitSent) return;
    exitSent = true;
    // Run from the message loop, as the menu runs it: a box that Exit shows then waits in a loop
    // of its own, where this timer still ticks to close it. Tied to the timer, so that a run
    // that ends first leaves nothing behind for the next one.
    QTimer::singleShot(0, &tick, [] {
      if (TMainWindow* frame = app().CALLWINDOW) frame->Command(cmd::Exit);
    });
  });
  tick.start();
  char name[] = "skein";
  char* argv[] = {name, nullptr};
  return WinMain(1, argv);
}

// Start-up is over and nothing waits for a server.
inline bool idle() {
  return app().CALLWINDOW != nullptr && app().MAINSTART == 0 && !app().sockets.inBlockingCall;
}

// Idle, and neither a dialog nor a menu open: a key pressed now goes to a window of the frame.
inline bool idleWithNothingOpen() {
  return idle() && QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

}  // namespace inprogram

#define SKIP_OUTSIDE_SESSION() \
  if (!inprogram::inSession()) GTEST_SKIP() << "runs on the display that DesktopSession starts"
