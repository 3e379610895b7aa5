// The MDI frame: a main window with the menu bar, and a client area below it in which the
// MDI client and the status line are placed by hand.

#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/SocketLayer.h"
#include "platform/windows/Application.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/MenuBar.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/PaintNotice.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {
constexpr int TileId = 24336;
constexpr int CascadeId = 24337;
}  // namespace

// How long the first on-screen notice waits for the window manager to give the frame its
// outer size before it goes ahead with the size it has.
constexpr int OuterSizeWaitMs = 2000;

struct TMDIFrame::Impl {
  std::string menuName;
  QPointer<QWidget> client;
  QPointer<QMdiArea> mdi;
  std::unique_ptr<MenuBar> menu;
  QPointer<QObject> closeHook;
  QPointer<QObject> sizeHook;
  QPointer<QObject> showHook;
  QPointer<QObject> exposeHook;
  bool closePending = false;
  // The first on-screen notice: due once the window is mapped and exposed, delivered once.
  bool shownDue = false;
  bool shownDelivered = false;
  QSize outerSize;       // the size asked for, decorations included
  QSize awaitedClient;   // the client size that gives that outer size, while it is awaited
  // Lets deferred work find out whether the frame still exists.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

TMDIFrame::TMDIFrame(const std::string& title, const std::string& menuName)
    : TWindowsObject(nullptr), Title(title), d_(std::make_unique<Impl>()) {
  d_->menuName = menuName;
  Attr.Style = WS_VISIBLE;
}

TMDIFrame::~TMDIFrame() {
  delete d_->closeHook.data();
  delete d_->sizeHook.data();
  delete d_->showHook.data();
  delete d_->exposeHook.data();
  detachFromOwner();
}

void TMDIFrame::detachFromOwner() {
  TApplication* a = platformState().application;
  if (a != nullptr && a->MainWindow == this) a->MainWindow = nullptr;
}

QWidget* TMDIFrame::makeWidget(QWidget*) {
  auto* window = new QMainWindow;  // top level; deleted with this object
  window->setWindowTitle(decodeServerText(Title));
  // The icon is drawn from its SVG by a plug-in that loads with its own library: a cost the
  // first paint need not wait for. Every window takes the application's icon.
  afterNextPaint(window, [] { QGuiApplication::setWindowIcon(iconResource("ICON_1")); });
  auto* client = new QWidget;
  window->setCentralWidget(client);
  auto* mdi = new QMdiArea(client);
  mdi->setAccessibleName(QStringLiteral("Documents"));
  d_->client = client;
  d_->mdi = mdi;

  d_->menu = std::make_unique<MenuBar>(
      window, d_->menuName, ChildMenuPos,
      [this](int id) {
        // The frame tiles and cascades by itself; everything else is the program's command.
        deliverShownBeforeCommand();
        if (id == TileId) {
          TileChildren();
        } else if (id == CascadeId) {
          CascadeChildren();
        } else {
          Command(id);
        }
      },
      [this] {
        const std::vector<TWindow*> kids = ChildWindows();
        std::vector<std::string> titles;
        int active = -1;
        const TWindow* current = ActiveChild();
        for (std::size_t i = 0; i < kids.size(); ++i) {
          titles.push_back(kids[i]->Title);
          if (kids[i] == current) active = static_cast<int>(i);
        }
        d_->menu->setChildList(titles, active, [this](int pos) {
          const std::vector<TWindow*> now = ChildWindows();
          if (pos >= 0 && pos < static_cast<int>(now.size()) && now[pos]->subWindow() != nullptr)
            d_->mdi->setActiveSubWindow(now[pos]->subWindow());
        });
      });

  // The window manager's decorations are known only once the window is mapped: the first
  // exposure fits the outer size to the one asked for, and then the frame tells the program
  // that it is on screen.
  d_->showHook = hookEvent(window, QEvent::Show, [this, window](QEvent*) {
    if (d_->exposeHook == nullptr && window->windowHandle() != nullptr) {
      QWindow* handle = window->windowHandle();
      d_->exposeHook = hookEvent(handle, QEvent::Expose, [this, handle](QEvent*) {
        if (handle->isExposed() && !d_->shownDue && !d_->shownDelivered) firstExposed();
        return false;
      });
    }
    return false;
  });
  addFrameKeys(window);
  acceptDrops(window);

  d_->closeHook = hookEvent(window, QEvent::Close, [this](QEvent* e) {
    e->ignore();
    requestClose();
    return true;
  });
  d_->sizeHook = hookEvent(client, QEvent::Resize, [this](QEvent*) {
    if (!isDestroying()) {
      DispatchScope scope;
      WMSize();
    }
    if (d_->awaitedClient.isValid() && HWindow() != nullptr &&
        HWindow()->size() == d_->awaitedClient) {
      d_->awaitedClient = QSize();
      postShown();
    }
    return false;
  });
  return window;
}

void TMDIFrame::place(QWidget* g, int x, int y, int w, int h) {
  // Placed before it is mapped, a top-level window's position is that of its outer frame;
  // its size is corrected for the decorations once they are known (firstExposed).
  g->move(x, y);
  g->resize(w, h);
  d_->outerSize = QSize(w, h);
}

void TMDIFrame::firstExposed() {
  QWidget* window = HWindow();
  if (window == nullptr) return;
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  const QSize decorations(outer.width() - inner.width(), outer.height() - inner.height());
  if (d_->outerSize.isValid() && !decorations.isNull() && !window->isMaximized() &&
      !window->isFullScreen()) {
    const QSize client = d_->outerSize - decorations;
    if (client != window->size() && client.width() > 0 && client.height() > 0) {
      // The notice waits for the new size, so that whatever the program arranges at its first
      // sight of the screen fits the window as the user sees it.
      d_->awaitedClient = client;
      window->resize(client);
      std::weak_ptr<bool> alive = d_->alive;
      QTimer::singleShot(OuterSizeWaitMs, window, [this, alive] {
        if (alive.expired() || !d_->awaitedClient.isValid()) return;
        d_->awaitedClient = QSize();
        postShown();
      });
      return;
    }
  }
  postShown();
}

void TMDIFrame::postShown() {
  if (d_->shownDue || d_->shownDelivered) return;
  d_->shownDue = true;
  // Queued: the exposure that got us here paints the frame first.
  std::weak_ptr<bool> alive = d_->alive;
  QTimer::singleShot(0, HWindow(), [this, alive] {
    if (!alive.expired()) deliverShown();
  });
}

void TMDIFrame::deliverShown() {
  if (!d_->shownDue || d_->shownDelivered || isDestroying()) return;
  if (handlersRunning()) {
    // A command of our own is under way (a modal loop, a fetch): right after it.
    std::weak_ptr<bool> alive = d_->alive;
    runWhenUnwound([this, alive] {
      if (!alive.expired()) deliverShownNow();
    });
    return;
  }
  deliverShownNow();
}

void TMDIFrame::deliverShownNow() {
  if (!d_->shownDue || d_->shownDelivered || isDestroying()) return;
  d_->shownDue = false;
  d_->shownDelivered = true;
  DispatchScope scope;
  WMShown();
}

void TMDIFrame::deliverShownBeforeCommand() {
  if (d_->shownDue && !handlersRunning()) deliverShown();
}

namespace {
// What a drag carries, one item per link of a URI list (as its bytes are, comments left out),
// else one per line of its text; blank lines are no items.
std::vector<std::string> droppedItems(const QMimeData* mime) {
  std::vector<std::string> items;
  if (mime == nullptr) return items;
  QByteArray bytes;
  if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
    bytes = mime->data(QStringLiteral("text/uri-list"));
  } else if (mime->hasText()) {
    bytes = mime->text().toUtf8();
  }
  for (QByteArray line : bytes.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    items.emplace_back(line.constData(), static_cast<std::size_t>(line.size()));
  }
  return items;
}
}  // namespace

void TMDIFrame::acceptDrops(QWidget* window) {
  window->setAcceptDrops(true);
  auto wanted = [this](QEvent* e) {
    auto* drag = static_cast<QDropEvent*>(e);
    if (WantsDrop(droppedItems(drag->mimeData()))) {
      drag->acceptProposedAction();
    } else {
      drag->ignore();
    }
    return true;
  };
  hookEvent(window, QEvent::DragEnter, wanted);
  hookEvent(window, QEvent::DragMove, wanted);
  hookEvent(window, QEvent::Drop, [this, window](QEvent* e) {
    auto* drop = static_cast<QDropEvent*>(e);
    std::vector<std::string> items = droppedItems(drop->mimeData());
    if (!WantsDrop(items)) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    // Opened once the drag has ended: the source waits for the drop's answer meanwhile.
    QTimer::singleShot(0, window, [this, items = std::move(items)] {
      deliverShownBeforeCommand();
      DispatchScope scope;
      WMDrop(items);
    });
    return true;
  });
}

void TMDIFrame::ActivateChild(TWindow* child) {
  if (d_->mdi == nullptr || child == nullptr || child->subWindow() == nullptr) return;
  d_->mdi->setActiveSubWindow(child->subWindow());
}

void TMDIFrame::addFrameKeys(QWidget* window) {
  // The keys of every multiple-document program: Ctrl+F4 closes the active child as its close
  // box does, Ctrl+F6 and Ctrl+Tab go to the next child, with Shift to the previous one.
  auto bind = [window](std::initializer_list<QKeySequence> keys, std::function<void()> f) {
    for (const QKeySequence& k : keys) {
      auto* shortcut = new QShortcut(k, window);  // a child of the frame window
      shortcut->setContext(Qt::WindowShortcut);
      QObject::connect(shortcut, &QShortcut::activated, window, f);
      // Two of these may match one key press (Ctrl+Shift+Tab comes as Backtab); Qt then hands
      // it to one of them as ambiguous, and it still means the same.
      QObject::connect(shortcut, &QShortcut::activatedAmbiguously, window, f);
    }
  };
  bind({QKeySequence(Qt::CTRL | Qt::Key_F4)}, [this] {
    TWindow* active = ActiveChild();
    if (active != nullptr && active->subWindow() != nullptr) active->subWindow()->close();
  });
  bind({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)}, [this] {
    if (d_->mdi != nullptr) d_->mdi->activateNextSubWindow();
  });
  bind({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
        QKeySequence(Qt::CTRL | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
       [this] {
         if (d_->mdi != nullptr) d_->mdi->activatePreviousSubWindow();
       });
}

void TMDIFrame::requestClose() {
  if (isDestroying() || d_->closePending) return;
  deliverShownBeforeCommand();
  if (handlersRunning()) {
    // Never destroy the frame under a running fetch or command: stop the transfer, and close
    // once the calls have returned.
    if (socketLayerState().inBlockingCall) WSACancelBlockingCall();
    d_->closePending = true;
    std::weak_ptr<bool> alive = d_->alive;
    runWhenUnwound([this, alive] {
      if (alive.expired()) return;
      d_->closePending = false;
      if (!isDestroying()) WMClose();
    });
    return;
  }
  DispatchScope scope;
  WMClose();
}

QWidget* TMDIFrame::parentWidgetForChildren() const { return d_->client.data(); }

QMdiArea* TMDIFrame::mdiArea() const { return d_->mdi.data(); }

TMenu* TMDIFrame::GetMenu() const { return d_->menu.get(); }

bool TMDIFrame::CloseChildren() {
  const std::vector<TWindow*> kids = ChildWindows();
  for (TWindow* c : kids)
    if (!c->CanClose()) return false;
  for (TWindow* c : kids) c->destroyWindow();
  return true;
}

TWindow* TMDIFrame::ActiveChild() const {
  if (d_->mdi == nullptr) return nullptr;
  QMdiSubWindow* sub = d_->mdi->activeSubWindow();
  if (sub == nullptr) sub = d_->mdi->currentSubWindow();
  if (sub == nullptr) return nullptr;
  for (TWindow* w : ChildWindows())
    if (w->subWindow() == sub) return w;
  return nullptr;
}

std::vector<TWindow*> TMDIFrame::ChildWindows() const {
  std::vector<TWindow*> out;
  for (TWindowsObject* c : Children())
    if (auto* w = dynamic_cast<TWindow*>(c); w != nullptr && !w->isDestroying()) out.push_back(w);
  return out;
}

void TMDIFrame::TileChildren() {
  if (d_->mdi != nullptr) d_->mdi->tileSubWindows();
}

void TMDIFrame::CascadeChildren() {
  if (d_->mdi == nullptr) return;
  // Qt's own cascade sizes each window by its size hint, which for controls placed by hand is
  // a bare title bar. Cascade as a desktop does instead: every window the same useful size,
  // each one a title bar lower and to the right of the one before, the newest on top.
  std::vector<QMdiSubWindow*> shown;
  for (QMdiSubWindow* sub : d_->mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (sub->isHidden() || sub->isMinimized()) continue;
    if (sub->isMaximized()) sub->showNormal();
    shown.push_back(sub);
  }
  if (shown.empty()) return;
  const QRect area = d_->mdi->viewport()->rect();
  const int step =
      std::max(20, shown.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                       shown.front()) + 4);
  const int n = static_cast<int>(shown.size());
  const int w = std::max(area.width() - step * (n - 1), area.width() * 2 / 3);
  const int h = std::max(area.height() - step * (n - 1), area.height() * 2 / 3);
  // With many windows the staircase starts again at the top left rather than run off the area.
  const int places = std::max(1, std::min((area.width() - w) / step, (area.height() - h) / step) + 1);
  for (int i = 0; i < n; ++i) {
    const int k = i % places;
    shown[static_cast<std::size_t>(i)]->setGeometry(k * step, k * step, w, h);
    shown[static_cast<std::size_t>(i)]->raise();
  }
  d_->mdi->setActiveSubWindow(shown.back());
}

void TMDIFrame::MoveClient(int x, int y, int w, int h) {
  if (d_->mdi != nullptr) d_->mdi->setGeometry(x, y, w, h);
}

TRect TMDIFrame::GetMDIClientRect() const {
  if (d_->mdi == nullptr) return {};
  const QRect g = d_->mdi->geometry();
  return TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TMDIFrame::WMSize() {
  const TRect r = GetClientRect();
  MoveClient(0, 0, r.right - r.left, r.bottom - r.top);
}

void TMDIFrame::Command(int id) {
  if (id == TileId) TileChildren();
  if (id == CascadeId) CascadeChildren();
}

void TMDIFrame::CloseWindow() { TWindowsObject::CloseWindow(); }
