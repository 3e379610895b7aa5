// The base of windows and controls: the child tree, creation, placement and destruction.

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "platform/windows/Application.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

struct TWindowsObject::WidgetRef {
  QPointer<QWidget> widget;
  bool destroying = false;  // closed: off the screen, out of the tree, deletion pending
};

TWindowsObject::TWindowsObject(TWindowsObject* parent)
    : parent_(parent), widget_(std::make_unique<WidgetRef>()) {
  if (parent_ != nullptr) parent_->addChild(this);
}

TWindowsObject::~TWindowsObject() {
  // Last made, first gone, as a window's children are destroyed.
  while (!children_.empty()) delete children_.back();
  if (parent_ != nullptr) parent_->removeChild(this);
  destroyWidget();
}

void TWindowsObject::destroyWidget() {
  QWidget* w = widget_->widget.data();
  widget_->widget = nullptr;
  if (w == nullptr) return;
  if (handlersRunning()) {
    // A Qt handler of this widget may be on the stack: let Qt delete it when it returns.
    w->hide();
    w->deleteLater();
  } else {
    delete w;
  }
}

void TWindowsObject::addChild(TWindowsObject* c) { children_.push_back(c); }

void TWindowsObject::removeChild(TWindowsObject* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

TWindowsObject* TWindowsObject::GetLastChild() const {
  return children_.empty() ? nullptr : children_.back();
}

void TWindowsObject::deleteChild(TWindowsObject* child) {
  if (child == nullptr || child->parent_ != this) return;
  delete child;
}

QWidget* TWindowsObject::HWindow() const { return widget_->widget.data(); }

void TWindowsObject::setWidget(QWidget* w) { widget_->widget = w; }

QWidget* TWindowsObject::parentWidgetForChildren() const { return HWindow(); }

QWidget* TWindowsObject::geometryWidget() const { return HWindow(); }

bool TWindowsObject::isDestroying() const { return widget_->destroying; }

bool TWindowsObject::Create() {
  if (HWindow() != nullptr) return true;
  QWidget* parentWidget = nullptr;
  if (parent_ != nullptr) {
    parentWidget = parent_->parentWidgetForChildren();
    if (parentWidget == nullptr) return false;  // the parent has no window yet
  }
  QWidget* w = makeWidget(parentWidget);
  if (w == nullptr) return false;
  setWidget(w);
  if (QWidget* g = geometryWidget(); g != nullptr && Attr.W > 0 && Attr.H > 0)
    place(g, Attr.X, Attr.Y, Attr.W, Attr.H);
  {
    // The set-up of a window may run a whole fetch; a close meanwhile waits for its end.
    DispatchScope scope;
    SetupWindow();
  }
  if (isDestroying()) return false;
  if (showOnCreate()) {
    if (QWidget* g = geometryWidget()) {
      awaitFontConfiguration();
      g->show();
    }
  }
  return true;
}

void TWindowsObject::SetupWindow() {
  // Copy: a child's set-up may add or remove children.
  const std::vector<TWindowsObject*> kids = children_;
  for (TWindowsObject* c : kids) {
    if (std::find(children_.begin(), children_.end(), c) == children_.end()) continue;
    if (c->HWindow() == nullptr && c->createWithParent()) c->Create();
  }
}

void TWindowsObject::CloseWindow() {
  if (CanClose()) destroyWindow();
}

void TWindowsObject::destroyWindow() {
  if (widget_->destroying) return;
  if (!handlersRunning()) {
    delete this;
    return;
  }
  widget_->destroying = true;
  if (QWidget* g = geometryWidget()) g->hide();
  if (parent_ != nullptr) {
    parent_->removeChild(this);
    parent_ = nullptr;
  }
  detachFromOwner();
  platformState().pendingDeletes.push_back(std::shared_ptr<TWindowsObject>(this));
}

void TWindowsObject::SetWindowPos(int x, int y, int w, int h) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  if (QWidget* g = geometryWidget()) place(g, x, y, w, h);
}

void TWindowsObject::place(QWidget* g, int x, int y, int w, int h) { g->setGeometry(x, y, w, h); }

TRect TWindowsObject::GetWindowPlace() const {
  const QWidget* g = geometryWidget();
  if (g == nullptr) return TRect{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H};
  const QRect r = g->geometry();
  return TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

TRect TWindowsObject::GetClientRect() const {
  const QWidget* w = parentWidgetForChildren();
  if (w == nullptr) return TRect{0, 0, Attr.W, Attr.H};
  return TRect{0, 0, w->width(), w->height()};
}

void TWindowsObject::UpdateWindow() {
  if (QWidget* w = HWindow()) w->update();
}

TApplication* TWindowsObject::GetApplication() const { return platformState().application; }

void TWindowsObject::bindKey(const std::string& key, std::function<void()> f, KeyScope scope) {
  QWidget* w = HWindow();
  if (w == nullptr) return;
  auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(key)), w);  // a child of the widget
  shortcut->setContext(scope == KeyScope::Widget ? Qt::WidgetShortcut : Qt::WindowShortcut);
  auto run = [f = std::move(f)] {
    DispatchScope dispatch;
    f();
  };
  QObject::connect(shortcut, &QShortcut::activated, w, run);
  // Two bindings may match one press (Ctrl++ and Ctrl+= on some layouts); either means the same.
  QObject::connect(shortcut, &QShortcut::activatedAmbiguously, w, run);
}

void TWindowsObject::ZoomText(int steps) {
  for (TWindowsObject* child : std::vector<TWindowsObject*>(children_)) child->ZoomText(steps);
}
