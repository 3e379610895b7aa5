// The blocking hook: what the screen does while a socket call waits.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "platform/system/SocketLayer.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/WindowSupport.h"

namespace {

// While a socket call waits, the user's input goes where it always goes: the window being
// filled scrolls and selects, other windows come to the front, the menus open. What would
// start a second command inside the first is for the program to hold off, not for the hook
// to swallow. Escape is the one key the hook keeps: it gives up the waiting call, so a
// stalled server never traps the user; with a menu open it closes the menu instead.
class EscapeCancels : public QObject {
 public:
  EscapeCancels() { QCoreApplication::instance()->installEventFilter(this); }
  ~EscapeCancels() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
      return false;
    if (QApplication::activePopupWidget() != nullptr) return false;
    WSACancelBlockingCall();
    return true;
  }
};

}  // namespace

void blockingHookStep() {
  if (QCoreApplication::instance() == nullptr) return;
  PlatformState& p = platformState();
  const auto now = std::chrono::steady_clock::now();
  if (p.repaintSoon || now - p.lastRepaintFlush >= RepaintInterval) {
    p.repaintSoon = false;
    p.lastRepaintFlush = now;
    // Copied: a flush must not find the list changed under it when a view goes meanwhile.
    const auto flushes = p.repaintFlushes;
    for (const auto& entry : flushes)
      if (entry.second) entry.second();
  }
  EscapeCancels escape;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void repaintSoon() {
  platformState().repaintSoon = true;
  // The hook runs at the next wait, however little time has passed since it last ran.
  socketLayerState().lastHook = {};
}

void installBlockingHook() { socketLayerState().blockingHook = [] { blockingHookStep(); }; }

int registerRepaintFlush(std::function<void()> flush) {
  PlatformState& p = platformState();
  const int id = p.nextRepaintFlushId++;
  p.repaintFlushes.emplace_back(id, std::move(flush));
  return id;
}

void unregisterRepaintFlush(int id) {
  auto& v = platformState().repaintFlushes;
  std::erase_if(v, [id](const auto& entry) { return entry.first == id; });
}
