#pragma once
// The whole program run in the test's own process on a real X display with a window manager,
// driven by a step that the test gives: the InSession tests of tests/desktop/ use it. They
// run on the display that DesktopSession starts and skip themselves anywhere else.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Commands.h"
#include "app/TMainWindow.h"
#include "app/WinMain.h"
#include "browser/TLBoxConnect.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace inprogram {

inline constexpr char SessionVariable[] = "SKEIN_IN_SESSION";

inline bool inSession() { return !qEnvironmentVariableIsEmpty(SessionVariable); }

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A settings file whose home server is `home`, with these [Startup] lines.
inline std::string settings(const ScriptedServer& home, const std::string& startup) {
  return "[Host Information]\r\nhost=127.0.0.1\r\nport=" + home.portText() + "\r\n[Startup]\r\n" +
         startup;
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
// loop and inside every fetch's waiting loop alike: a step never waits itself. Returns
// WinMain's status; the run is ended with Exit when it takes longer than limitMs.
inline int runProgram(const std::string& configDir, const std::string& tempDir,
                      const std::function<void()>& step, int limitMs = 30000) {
  resetAppState();
  ScopedEnv config("XDG_CONFIG_HOME", configDir);
  ScopedEnv temp("TEMP", tempDir);
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (clock.elapsed() > limitMs) {
      ADD_FAILURE() << "the run took too long";
      tick.stop();
      if (TMainWindow* frame = app().CALLWINDOW) frame->Command(cmd::Exit);
      return;
    }
    step();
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

}  // namespace inprogram

#define SKIP_OUTSIDE_SESSION() \
  if (!inprogram::inSession()) GTEST_SKIP() << "runs on the display that DesktopSession starts"
