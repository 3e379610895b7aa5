// An MDI child window whose controls are placed by hand in its client area.

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "platform/windows/MDIFrame.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

struct TWindow::Impl {
  QPointer<QMdiSubWindow> sub;
  QPointer<QObject> closeHook;
  QPointer<QObject> sizeHook;
};

TWindow::TWindow(TWindowsObject* parent, const std::string& title)
    : TWindowsObject(parent), Title(title), d_(std::make_unique<Impl>()) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_THICKFRAME;
}

TWindow::~TWindow() {
  delete d_->closeHook.data();
  delete d_->sizeHook.data();
  if (QMdiSubWindow* sub = d_->sub.data()) {
    d_->sub = nullptr;
    // The client area and every control's widget go with the MDI child frame.
    if (handlersRunning()) {
      sub->hide();
      sub->deleteLater();
    } else {
      delete sub;
    }
  }
}

QMdiSubWindow* TWindow::subWindow() const { return d_->sub.data(); }

QWidget* TWindow::parentWidgetForChildren() const { return HWindow(); }

QWidget* TWindow::geometryWidget() const {
  if (d_->sub != nullptr) return d_->sub.data();
  return HWindow();
}

QWidget* TWindow::makeWidget(QWidget* parentWidget) {
  auto* frame = dynamic_cast<TMDIFrame*>(Parent());
  QMdiArea* area = frame != nullptr ? frame->mdiArea() : nullptr;
  if (frame != nullptr && area == nullptr) return nullptr;

  auto* client = new QWidget(area != nullptr ? nullptr : parentWidget);
  client->setAccessibleName(shownServerText(Title));
  if (area != nullptr) {
    auto* sub = new QMdiSubWindow;
    sub->setWidget(client);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(shownServerText(Title));
    area->addSubWindow(sub);
    d_->sub = sub;
    d_->closeHook = hookEvent(sub, QEvent::Close, [this](QEvent* e) {
      // The close box or Ctrl+F4: the window decides in WMClose; Qt closes nothing itself.
      e->ignore();
      if (!isDestroying()) {
        DispatchScope scope;
        WMClose();
      }
      return true;
    });
  } else {
    client->setWindowTitle(shownServerText(Title));
  }
  d_->sizeHook = hookEvent(client, QEvent::Resize, [this](QEvent*) {
    if (!isDestroying()) {
      DispatchScope scope;
      WMSize();
    }
    return false;
  });
  return client;
}

void TWindow::CloseWindow() { TWindowsObject::CloseWindow(); }

void TWindow::Show() {
  if (QWidget* g = geometryWidget()) g->show();
}

void TWindow::CoverWithLastChild() {
  const TRect r = GetClientRect();
  if (TWindowsObject* frame = Parent()) frame->UpdateWindow();
  if (TWindowsObject* last = GetLastChild())
    last->SetWindowPos(0, 0, r.right - r.left, r.bottom - r.top + CoverExtraHeight);
}
