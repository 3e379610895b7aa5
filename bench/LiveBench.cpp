// A far server on a slow link: a 5 MB document sent as 64 KiB every 50 ms. How soon its
// first screenful is on the screen, counted from the moment the first piece leaves the
// server: Skein (the real frame and window, the view's paint with more lines than fit), and
// interactive lynx in a terminal of 80 x 24 (a pty; its first page written). And how soon
// the Window menu opens and paints for Alt+W pressed while that stream runs, beside the same
// key with nothing under way. Skein's iterations stop the transfer once they have measured,
// as Escape does.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Harness.h"
#include "Payloads.h"
#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"
#include "platform/system/SocketLayer.h"
#include "platform/windows/PaintNotice.h"
#include "platform/windows/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t DocumentBytes = 5'000'000;
constexpr std::size_t PieceBytes = 64 * 1024;
constexpr std::chrono::milliseconds PieceGap{50};
const std::string Selector = "/slow5M.txt";
constexpr int WaitLimitMs = 10'000;
constexpr int IterationsPerRepetition = 5;
// lynx's first page in 24 rows shows the document's first twenty lines or so.
constexpr const char* LynxFirstPageMarker = "0000015 ";

double millisBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Runs `probe` after every step of the blocking hook, for as long as it lives.
class HookProbe {
 public:
  explicit HookProbe(std::function<void()> probe) : probe_(std::move(probe)) {
    SocketLayerState& s = app().sockets;
    previous_ = s.blockingHook;
    s.blockingHook = [this] {
      if (previous_) previous_();
      probe_();
    };
  }
  ~HookProbe() { app().sockets.blockingHook = previous_; }
  HookProbe(const HookProbe&) = delete;
  HookProbe& operator=(const HookProbe&) = delete;

 private:
  std::function<void()> probe_;
  std::function<void()> previous_;
};

// The document view of the newest browser window, while it is being filled.
TFileEd* viewBeingFilled() {
  TMainWindow* frame = app().CALLWINDOW;
  if (frame == nullptr || app().TRANSFERS == 0) return nullptr;
  const auto windows = frame->ChildWindows();
  if (windows.empty()) return nullptr;
  auto* browser = dynamic_cast<TLBoxConnect*>(windows.back());
  return browser != nullptr ? browser->documentView() : nullptr;
}

// Whether the view holds more lines than its viewport shows: a whole screenful.
bool holdsScreenful(TFileEd* view) {
  auto* area = qobject_cast<QAbstractScrollArea*>(view->HWindow());
  if (area == nullptr) return false;
  const int rows = area->viewport()->height() / std::max(1, QFontMetrics(area->font()).lineSpacing());
  return view->GetNumLines() > rows && rows > 0;
}

// What the first lines of the document must be, as the view shows them.
std::string checkBeginning(TFileEd* view) {
  if (view == nullptr) return "no document view";
  if (view->GetLine(0, 8) != "0000001 ") return "the view does not begin with the first line";
  if (view->GetLine(9, 8) != "0000010 ") return "the view's tenth line is not the document's";
  return {};
}

// Skein: the view's first paint that holds a screenful, then the transfer stopped.
void skeinFirstScreen(benchmark::State& st, bench::Context& c) {
  if (!c.skein.ready()) return st.SkipWithError(c.skein.problem().c_str());
  for (auto _ : st) {
    Clock::time_point painted{};
    TFileEd* view = nullptr;
    std::function<void()> arm = [&] {
      afterNextPaint(*view, [&] {
        if (!holdsScreenful(view)) return arm();
        painted = Clock::now();
        WSACancelBlockingCall();
      });
    };
    {
      HookProbe probe([&] {
        if (view != nullptr) return;
        view = viewBeingFilled();
        if (view != nullptr) arm();
      });
      c.skein.open(bench::Host, c.server.portText(), Selector, '0');
    }
    auto* browser = dynamic_cast<TLBoxConnect*>(c.skein.window());
    std::string problem = checkBeginning(browser != nullptr ? browser->documentView() : nullptr);
    if (painted == Clock::time_point{}) problem = "no paint with a screenful during the stream";
    const double ms = millisBetween(c.server.pacedStart(), painted);
    c.skein.closeWindow();
    if (!problem.empty()) return st.SkipWithError(problem.c_str());
    st.SetIterationTime(ms / 1000);
  }
}

// Alt+W as the window system hands it over: at the next pass of the event loop, which while
// a transfer runs is the blocking hook's next step. Notes when the menu has painted; true
// when a menu opened, the Window menu (its first item Tile).
struct AltW {
  Clock::time_point pressed{}, painted{};
  bool windowMenu = false;
  bool duringTransfer = false;
  std::function<void()> then;  // after the paint, with the menu closed

  void press() {
    pressed = Clock::now();
    QTimer::singleShot(0, [this] {
      TMainWindow* frame = app().CALLWINDOW;
      if (frame == nullptr || frame->HWindow() == nullptr) return;
      QTest::keyClick(frame->HWindow(), Qt::Key_W, Qt::AltModifier);
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      windowMenu = !menu->actions().isEmpty() && menu->actions().front()->text() == "&Tile";
      duringTransfer = app().TRANSFERS > 0;
      afterNextPaint(menu, [this, menu] {
        painted = Clock::now();
        menu->close();
        if (then) then();
      });
    });
  }
  std::string problem(bool streaming) const {
    if (painted == Clock::time_point{}) return "Alt+W opened no menu";
    if (!windowMenu) return "Alt+W opened another menu than Window";
    if (streaming && !duringTransfer) return "the menu opened only after the transfer";
    return {};
  }
};

void prepareFrame() {
  if (QWidget* w = app().CALLWINDOW != nullptr ? app().CALLWINDOW->HWindow() : nullptr) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
  }
}

void skeinAltWStreaming(benchmark::State& st, bench::Context& c) {
  if (!c.skein.ready()) return st.SkipWithError(c.skein.problem().c_str());
  prepareFrame();
  for (auto _ : st) {
    AltW key;
    key.then = [] { WSACancelBlockingCall(); };
    bool pressed = false;
    {
      // The key comes once the first screenful is there, with most of the document to come.
      HookProbe probe([&] {
        TFileEd* view = viewBeingFilled();
        if (pressed || view == nullptr || !holdsScreenful(view)) return;
        pressed = true;
        key.press();
      });
      c.skein.open(bench::Host, c.server.portText(), Selector, '0');
    }
    c.skein.closeWindow();
    const std::string problem = key.problem(true);
    if (!problem.empty()) return st.SkipWithError(problem.c_str());
    st.SetIterationTime(millisBetween(key.pressed, key.painted) / 1000);
  }
}

void skeinAltWIdle(benchmark::State& st, bench::Context& c) {
  if (!c.skein.ready()) return st.SkipWithError(c.skein.problem().c_str());
  prepareFrame();
  for (auto _ : st) {
    AltW key;
    QEventLoop loop;
    key.then = [&loop] { loop.quit(); };
    QTimer::singleShot(WaitLimitMs, &loop, &QEventLoop::quit);
    key.press();
    loop.exec();
    QCoreApplication::processEvents();
    const std::string problem = key.problem(false);
    if (!problem.empty()) return st.SkipWithError(problem.c_str());
    st.SetIterationTime(millisBetween(key.pressed, key.painted) / 1000);
  }
}

// Interactive lynx in a terminal of 80 x 24: from the first piece sent to the first page
// written to the terminal. lynx is killed afterwards, untimed.
void lynxFirstPage(benchmark::State& st, bench::Context& c) {
  if (c.lynx.empty()) return st.SkipWithError("lynx not found on PATH");
  const std::string url = c.url('0', Selector);
  for (auto _ : st) {
    const Clock::time_point before = Clock::now();
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return st.SkipWithError("no pseudo-terminal");
    if (pid == 0) {
      ::setenv("TERM", "vt100", 1);
      ::execl(c.lynx.c_str(), c.lynx.c_str(), "-nocolor", url.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string screen;
    Clock::time_point shown{};
    const auto deadline = before + std::chrono::milliseconds(WaitLimitMs);
    while (Clock::now() < deadline) {
      pollfd p{terminal, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(terminal, buf, sizeof buf);
      if (n <= 0) break;
      screen.append(buf, static_cast<std::size_t>(n));
      if (screen.find(LynxFirstPageMarker) != std::string::npos) {
        shown = Clock::now();
        break;
      }
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(terminal);
    const Clock::time_point start = c.server.pacedStart();
    if (shown == Clock::time_point{}) return st.SkipWithError("lynx showed no first page");
    if (start < before) return st.SkipWithError("lynx never asked for the document");
    if (screen.find("0000001 ") == std::string::npos)
      return st.SkipWithError("lynx's first page lacks the first line");
    st.SetIterationTime(millisBetween(start, shown) / 1000);
  }
}

// Qt's offscreen platform says, for every menu opened, that it cannot grab the keyboard:
// nothing the figures need, and thousands of lines in the log.
QtMessageHandler previousHandler = nullptr;
void quietOffscreenPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (previousHandler != nullptr)
    previousHandler(type, context, text);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

void registerLive(bench::Context& c) {
  previousHandler = qInstallMessageHandler(quietOffscreenPlatform);
  c.server.setReply(Selector, makeDocument(DocumentBytes));
  c.server.setPacing(Selector, PieceBytes, PieceGap);
  // A fixed count per repetition: an iteration takes far longer than the time it reports
  // (a window made and closed, a program started), which would make the automatic count large.
  bench::timed("slowfirst/skein", [&c](benchmark::State& st) { skeinFirstScreen(st, c); }, true)
      ->Iterations(IterationsPerRepetition);
  bench::timed("slowfirst/lynx", [&c](benchmark::State& st) { lynxFirstPage(st, c); }, true)
      ->Iterations(IterationsPerRepetition);
  bench::timed("altw/streaming", [&c](benchmark::State& st) { skeinAltWStreaming(st, c); }, true)
      ->Iterations(IterationsPerRepetition);
  bench::timed("altw/idle", [&c](benchmark::State& st) { skeinAltWIdle(st, c); }, true)
      ->Iterations(IterationsPerRepetition);
  bench::addTarget({"slow server: first screenful", "slowfirst/skein", "slowfirst/lynx",
                    "lynx, first page", 100, 40, bench::Unit::MillisAbsolute});
  bench::addTarget({"Alt+W during that stream", "altw/streaming", "altw/idle", "Alt+W idle", 0, 41});
}

const bench::Registrar live(registerLive);

}  // namespace
