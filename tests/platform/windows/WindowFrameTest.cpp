// The MDI frame, its menu bar and its child windows on real widgets.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QTest>

#include "app/AppState.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/Application.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

// A frame that records what reaches it and places a status line the way the program does.
class RecordingFrame : public TMDIFrame {
 public:
  RecordingFrame() : TMDIFrame("Skein for Windows", "GOPHERMENU") {
    Attr.X = 5;
    Attr.Y = 5;
    Attr.W = 630;
    Attr.H = 470;
    // Made in the constructor, so the status line is the frame's first child. The position here is
    // provisional, since WMSize places the line again at each size message.
    Status = makeChild<TStatic>(-1, "", 0, 405, 630, 20, 60);
    Status->Attr.Style |= WS_BORDER | SS_CENTER;
  }
  // Records the id before passing it on, so the list holds exactly the ids that reach this
  // override, in order of arrival.
  void Command(int id) override {
    commands.push_back(id);
    TMDIFrame::Command(id);
  }
  // The base class handles the message first, then the client area is split: the bottom 20 pixels
  // go to the status line, the rest to the MDI client. With a client area 500 wide and 100 high,
  // the status line sits at y 80 and the MDI client is 80 high. The status line's y uses r.bottom
  // alone, which relies on r.top being 0.
  void WMSize() override {
    TMDIFrame::WMSize();
    ++sizes;
    const TRect r = GetClientRect();
    Status->SetWindowPos(0, r.bottom - 20, r.right - r.left, 20);
    MoveClient(0, 0, r.right - r.left, r.bottom - r.top - 20);
  }
  std::vector<int> commands;
  int sizes = 0;
  TStatic* Status;
};

// A child window that records its messages; it may refuse to close.
class RecordingChild : public TWindow {
 public:
  // The optional counter belongs to the caller and must outlive the child. Keeping it outside the
  // object lets a test read it after the child is destroyed, and lets several children share one
  // count.
  RecordingChild(TWindowsObject* parent, const std::string& title, int* closes = nullptr)
      : TWindow(parent, title), closes_(closes) {
    Attr.X = 3;
    Attr.Y = 3;
    Attr.W = 615;
    Attr.H = 399;
    // The list box is the one child made here, so it is what GetLastChild returns in WMSize.
    Content = makeChild<TListBox>(150, 0, 0, 608, 381);
  }
  // Stretches the last child over the client area and 6 pixels past its bottom edge: a client
  // height of 300 gives a height of 306. The right and bottom edges serve as width and height,
  // which holds while the rectangle starts at 0, 0.
  void WMSize() override {
    ++sizes;
    const TRect r = GetClientRect();
    if (TWindowsObject* last = GetLastChild()) last->SetWindowPos(0, 0, r.right, r.bottom + 6);
  }
  // Counts before the base class acts, so a close that CanClose then refuses is counted too. The
  // null check serves children opened without a counter.
  void CloseWindow() override {
    if (closes_ != nullptr) ++*closes_;
    TWindow::CloseWindow();
  }
  bool CanClose() override { return mayClose; }
  bool mayClose = true;
  int sizes = 0;
  TListBox* Content;

 private:
  int* closes_;
};

// Gives each test a newly created frame on reset application state. The frame is created but not
// shown; tests that depend on layout or activation call show() and process events themselves.
class WindowFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    frame = new RecordingFrame;  // owned through `owner`
    owner.reset(frame);
    ASSERT_TRUE(frame->Create());
  }
  // The frame goes first, so that deletions its destruction puts off are carried out here and do
  // not run into the next test.
  void TearDown() override {
    owner.reset();
    runDeferredDeletes();
  }
  // A failed creation is reported with EXPECT because the ASSERT macros need a function returning
  // void; the test therefore carries on after it.
  RecordingChild* openChild(const std::string& title, int* closes = nullptr) {
    auto* child = new RecordingChild(frame, title, closes);  // owned by the frame
    EXPECT_NE(makeWindow(child), nullptr);
    return child;
  }
  QMainWindow* window() const { return qobject_cast<QMainWindow*>(frame->HWindow()); }
  // Looks an action up by its text, as the menu knows it for this id, so item texts must differ
  // between ids. An unknown id has the empty text, which a separator's action could match;
  // separators are excluded, and the result is then null.
  QAction* action(int id) const {
    for (QAction* top : window()->menuBar()->actions())
      for (QAction* a : top->menu()->actions())
        if (a->text().toStdString() == frame->GetMenu()->ItemText(id) && !a->isSeparator())
          return a;
    return nullptr;
  }

  // Not owning: the same object as `owner`, kept under its derived type so tests can reach the
  // recorded values. It dangles once TearDown has reset `owner`.
  RecordingFrame* frame = nullptr;
  std::unique_ptr<TMDIFrame> owner;
};

TEST_F(WindowFrameTest, MenuBarHasTheCommandTableTextsIdsAndInitialStates) {
  // An id of 0 stands for a separator. It takes part in the comparison of the id order but has no
  // text or state to check.
  struct Item {
    int id;
    const char* text;
    bool enabled;
  };
  const std::vector<std::vector<Item>> expected = {
      {{260, "&New Gopher", true}, {151, "&Save as", false}, {512, "&About", true}, {0, "", false},
       {141, "&Print", false}, {0, "", false}, {24340, "&Exit", true}},
      {{111, "&Cut", false}, {112, "C&opy", false}, {113, "&Paste", false}},
      {{125, "&Find", false}, {126, "Find &Next      F3", false}},
      {{104, "&Open Bookmarks", true}, {105, "&Set Bookmark", false}, {107, "&Delete Bookmark", false}},
      {{24336, "&Tile", true}, {24337, "&Cascade", true}},
      {{262, "&Configuration", true}},
  };
  TMenu* menu = frame->GetMenu();
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> popups = {"&File", "&Edit", "Sea&rch", "&Bookmarks", "&Window",
                                           "&Setting"};
  EXPECT_EQ(menu->PopupTexts(), popups);
  for (std::size_t p = 0; p < expected.size(); ++p) {
    std::vector<int> ids;
    for (const Item& item : expected[p]) ids.push_back(item.id);
    EXPECT_EQ(menu->PopupItemIds(static_cast<int>(p)), ids) << popups[p];
    for (const Item& item : expected[p]) {
      if (item.id == 0) continue;
      EXPECT_EQ(menu->ItemText(item.id), item.text) << item.id;
      EXPECT_EQ(menu->IsEnabled(item.id), item.enabled) << item.id;
      // What the screen and assistive technologies get is the same text, not a Qt shortcut
      // column: the six blanks before F3 stay.
      QAction* a = action(item.id);
      ASSERT_NE(a, nullptr) << item.id;
      EXPECT_EQ(a->text().toStdString(), item.text);
      EXPECT_EQ(a->isEnabled(), item.enabled) << item.id;
    }
  }
}

// The icon comes once the frame is on the screen, for the frame and its windows alike.
TEST_F(WindowFrameTest, FrameAndItsWindowsCarryTheProgramIconOnceTheFrameIsShown) {
  // A widget without an icon of its own reports the application's icon, so one left over from
  // earlier would satisfy the wait below at once.
  QGuiApplication::setWindowIcon(QIcon());
  auto* fresh = new RecordingFrame;
  std::unique_ptr<TMDIFrame> freshOwner(fresh);
  ASSERT_TRUE(fresh->Create());
  QWidget* top = fresh->HWindow();
  ASSERT_NE(top, nullptr);
  // qWait runs the event loop between looks, which lets delayed work set the icon. After five
  // seconds the loop gives up and the expectation below fails instead of the test hanging.
  QElapsedTimer waited;
  waited.start();
  while (top->windowIcon().isNull() && waited.elapsed() < 5000) QTest::qWait(5);
  EXPECT_FALSE(top->windowIcon().isNull());
  // An icon object can be non-null and still have no picture to draw, so a pixmap is requested as
  // well.
  EXPECT_FALSE(top->windowIcon().pixmap(32, 32).isNull());
  auto* child = new RecordingChild(fresh, "child");  // owned by the frame
  ASSERT_NE(makeWindow(child), nullptr);
  EXPECT_FALSE(child->HWindow()->windowIcon().isNull());
}

TEST_F(WindowFrameTest, EnableMenuItemSwitchesByIdAndReportsThePreviousState) {
  TMenu* menu = frame->GetMenu();
  // Item 151 starts grayed, so the first call returns MF_GRAYED. Enabling it again returns
  // MF_ENABLED, and so does graying it afterwards, because each result is the state before that
  // call.
  EXPECT_EQ(menu->EnableMenuItem(151, MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_TRUE(menu->IsEnabled(151));
  EXPECT_TRUE(action(151)->isEnabled());
  EXPECT_EQ(menu->EnableMenuItem(151, MF_ENABLED), static_cast<int>(MF_ENABLED));
  EXPECT_EQ(menu->EnableMenuItem(151, MF_GRAYED), static_cast<int>(MF_ENABLED));
  EXPECT_FALSE(action(151)->isEnabled());
  // An unknown id gives -1, distinct from both states.
  EXPECT_EQ(menu->EnableMenuItem(9999, MF_ENABLED), -1);
  EXPECT_EQ(menu->ItemText(9999), "");
}

TEST_F(WindowFrameTest, MenuCommandsReachCommandButGrayedItemsAndTileCascadeDoNot) {
  TMenu* menu = frame->GetMenu();
  EXPECT_TRUE(menu->Choose(260));
  EXPECT_FALSE(menu->Choose(126));  // grayed
  EXPECT_TRUE(menu->Choose(24336));
  EXPECT_TRUE(menu->Choose(24337));
  menu->EnableMenuItem(126, MF_ENABLED);
  EXPECT_TRUE(menu->Choose(126));
  // Choose returned true four times, yet two ids arrived: 24336 and 24337 were handled without
  // Command, and 126 got through only after it was enabled.
  EXPECT_EQ(frame->commands, (std::vector<int>{260, 126}));
}

TEST_F(WindowFrameTest, SizeMessagesPlaceStatusLineAndClientBelowTheMenuBar) {
  window()->show();
  QCoreApplication::processEvents();
  EXPECT_GE(frame->sizes, 1);  // the first showing sizes the frame
  const int before = frame->sizes;
  // The menu bar's height is added so that about 100 pixels remain for the client area whatever
  // the font or style.
  window()->resize(500, 100 + window()->menuBar()->sizeHint().height());
  QCoreApplication::processEvents();
  EXPECT_GT(frame->sizes, before);
  const TRect client = frame->GetClientRect();
  // The client area excludes the menu bar; status line and MDI client share it.
  EXPECT_EQ(client.right - client.left, 500);
  const int h = client.bottom - client.top;
  EXPECT_EQ(frame->Status->HWindow()->geometry(), QRect(0, h - 20, 500, 20));
  const TRect mdi = frame->GetMDIClientRect();
  EXPECT_EQ(mdi.bottom - mdi.top, h - 20);
  EXPECT_EQ(mdi.right - mdi.left, 500);
}

TEST_F(WindowFrameTest, ChildWindowLastChildCoversTheClientAreaOnEveryResize) {
  window()->show();
  RecordingChild* child = openChild("Home Gopher Server");
  QCoreApplication::processEvents();
  EXPECT_GE(child->sizes, 1);
  EXPECT_EQ(child->subWindow()->windowTitle(), QStringLiteral("Home Gopher Server"));
  EXPECT_EQ(child->subWindow()->geometry(), QRect(3, 3, 615, 399));
  child->subWindow()->resize(500, 400);
  QCoreApplication::processEvents();
  // The subwindow's border and title bar take part of the 500 by 400, so the expected size is read
  // back, not written as a constant.
  const TRect r = child->GetClientRect();
  EXPECT_EQ(r.right, child->HWindow()->width());
  EXPECT_EQ(child->Content->HWindow()->geometry(), QRect(0, 0, r.right, r.bottom + 6));
}

TEST_F(WindowFrameTest, CloseBoxRunsTheWindowsCloseAndItLeavesTheFrame) {
  window()->show();
  int closes = 0;
  RecordingChild* keep = openChild("keep", &closes);
  RecordingChild* child = openChild("closing", &closes);
  // A QPointer turns null when its object is destroyed, so the test can observe the destruction
  // without touching a dead pointer.
  QPointer<QMdiSubWindow> sub = child->subWindow();
  sub->close();  // the close box
  EXPECT_EQ(closes, 1);
  // The child leaves the frame's list during the close itself, before any event is processed,
  // while the widget is destroyed later.
  EXPECT_EQ(frame->ChildWindows(), std::vector<TWindow*>{keep});
  // Destroyed once the close handler has returned to the event loop.
  QCoreApplication::processEvents();
  // processEvents does not carry out deleteLater requests, so these are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(sub.isNull());

  keep->mayClose = false;
  keep->subWindow()->close();
  // The refused close still raised the count from 1 to 2, since CloseWindow ran; the child stays
  // listed.
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(frame->ChildWindows(), std::vector<TWindow*>{keep});
}

TEST_F(WindowFrameTest, CloseChildrenDestroysAllWithoutTheirCloseUnlessOneRefuses) {
  int closes = 0;
  RecordingChild* a = openChild("a", &closes);
  openChild("b", &closes);
  a->mayClose = false;
  // One refusal keeps every child: b would agree to close, but both remain.
  EXPECT_FALSE(frame->CloseChildren());
  EXPECT_EQ(frame->ChildWindows().size(), 2u);
  a->mayClose = true;
  EXPECT_TRUE(frame->CloseChildren());
  EXPECT_TRUE(frame->ChildWindows().empty());
  EXPECT_EQ(closes, 0);
  // The status line is a child of the frame but no MDI child: it stays.
  EXPECT_EQ(frame->GetLastChild(), frame->Status);
}

TEST_F(WindowFrameTest, WindowMenuListsTheOpenChildrenWhenItShows) {
  window()->show();
  TMenu* menu = frame->GetMenu();
  EXPECT_TRUE(menu->ChildListTexts().empty());
  openChild("Home Gopher Server");
  // The ampersand in the title must come out doubled in the menu, or it would mark a shortcut
  // letter instead of being displayed.
  RecordingChild* second = openChild("Fun & Games");
  QCoreApplication::processEvents();
  EXPECT_EQ(menu->ChildListTexts(),
            (std::vector<std::string>{"&1 Home Gopher Server", "&2 Fun && Games"}));
  EXPECT_EQ(frame->ActiveChild(), second);
  second->CloseWindow();
  EXPECT_EQ(menu->ChildListTexts(), (std::vector<std::string>{"&1 Home Gopher Server"}));
  // The entries sit in the fifth pop-up, after Tile and Cascade.
  QMenu* windowMenu = window()->menuBar()->actions().at(4)->menu();
  // Emitted by hand, because the entries are brought up to date when the menu is about to show and
  // the test never opens it.
  emit windowMenu->aboutToShow();
  const QList<QAction*> entries = windowMenu->actions();
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries.at(3)->text(), QStringLiteral("&1 Home Gopher Server"));
  entries.at(3)->trigger();
  EXPECT_EQ(frame->ActiveChild(), frame->ChildWindows().at(0));
}

TEST_F(WindowFrameTest, TileAndCascadeArrangeTheChildren) {
  window()->show();
  RecordingChild* a = openChild("a");
  RecordingChild* b = openChild("b");
  QCoreApplication::processEvents();
  frame->TileChildren();
  EXPECT_FALSE(a->subWindow()->geometry().intersects(b->subWindow()->geometry()));
  frame->CascadeChildren();
  EXPECT_NE(a->subWindow()->pos(), b->subWindow()->pos());
  EXPECT_TRUE(a->subWindow()->geometry().intersects(b->subWindow()->geometry()));
  // Cascaded windows keep a useful size: their contents stay readable, not a bare title bar.
  const QSize area = a->subWindow()->mdiArea()->viewport()->size();
  // With an area 600 wide, each window must be at least 600 * 2 / 3 = 400 wide.
  for (RecordingChild* c : {a, b}) {
    EXPECT_GE(c->subWindow()->width(), area.width() * 2 / 3) << c->Title;
    EXPECT_GE(c->subWindow()->height(), area.height() * 2 / 3) << c->Title;
    EXPECT_TRUE(area.height() >= c->subWindow()->geometry().bottom()) << c->Title;
  }
  EXPECT_EQ(frame->ActiveChild(), b) << "the newest window ends on top";
}

TEST_F(WindowFrameTest, ChildThatClosesItselfDuringItsSetUpIsNotMade) {
  class SelfClosing : public TWindow {
   public:
    explicit SelfClosing(TWindowsObject* p) : TWindow(p, "gone") {}
    // The base set-up runs first, so the close hits a window that is already set up while
    // makeWindow is still at work. makeWindow must notice this and return null.
    void SetupWindow() override {
      TWindow::SetupWindow();
      CloseWindow();
    }
  };
  EXPECT_EQ(makeWindow(new SelfClosing(frame)), nullptr);
  EXPECT_TRUE(frame->ChildWindows().empty());
  // Carries out deletions the close put off while the frame still exists.
  runDeferredDeletes();
}

TEST_F(WindowFrameTest, ChildOfAFrameWithoutWindowCannotBeMade) {
  // Create is never called on this frame, so it has no window that could hold a child.
  RecordingFrame unmade;
  EXPECT_EQ(makeWindow(new RecordingChild(&unmade, "orphan")), nullptr);
  EXPECT_TRUE(unmade.ChildWindows().empty());
}

}  // namespace
