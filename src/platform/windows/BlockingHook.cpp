// The blocking hook: what the screen does while a socket call waits.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include "platform/system/SocketLayer.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/WindowSupport.h"

namespace {

bool isUserInput(QEvent::Type t) {
  switch (t) {
    // Button releases pass: the release of the double-click that started a fetch arrives
    // while it runs, and a widget that never saw it would take the next click for the end
    // of a drag. A release starts no command.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// Swallows the user's input while a socket call waits: a click or key would otherwise start a
// second command inside the first. Escape cancels the waiting call, so a stalled server never
// traps the user.
class InputRefusal : public QObject {
 public:
  InputRefusal() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputRefusal() override { QCoreApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* e) override {
    if (!isUserInput(e->type())) return false;
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
      WSACancelBlockingCall();
    return true;
  }
};

}  // namespace

void blockingHookStep() {
  if (QCoreApplication::instance() == nullptr) return;
  // Copied: a flush must not find the list changed under it when a view goes meanwhile.
  const auto flushes = platformState().repaintFlushes;
  for (const auto& entry : flushes)
    if (entry.second) entry.second();
  InputRefusal refusal;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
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
