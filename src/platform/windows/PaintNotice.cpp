#include "platform/windows/PaintNotice.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/windows/BlockingHook.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

// Watches one widget for its next paint; lives as the widget's child, so it goes with it.
class PaintNotice : public QObject {
 public:
  PaintNotice(QWidget* target, std::function<void()> then)
      : QObject(target), then_(std::move(then)) {
    target->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // A top-level window's contents reach the screen in its update request (its own paint
    // event may never come when children cover it); any other widget has a paint event.
    const QEvent::Type painted = static_cast<QWidget*>(watched)->isWindow() ? QEvent::UpdateRequest
                                                                           : QEvent::Paint;
    if (e->type() != painted || fired_) return false;
    fired_ = true;
    watched->removeEventFilter(this);
    // After the paint has been handled and flushed to the screen, not before.
    QTimer::singleShot(0, this, [this] {
      std::function<void()> then = std::move(then_);
      deleteLater();
      then();
    });
    return false;
  }

 private:
  std::function<void()> then_;
  bool fired_ = false;
};

}  // namespace

void afterNextPaint(QWidget* target, std::function<void()> then) {
  if (target == nullptr) return;
  // A scrolling view paints its viewport, not itself.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  new PaintNotice(target, std::move(then));  // owned by the widget it watches
}

void afterNextPaint(TWindowsObject& window, std::function<void()> then) {
  afterNextPaint(window.HWindow(), std::move(then));
}
