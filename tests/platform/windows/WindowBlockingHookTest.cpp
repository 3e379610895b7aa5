// The blocking hook: what the screen does while a socket call waits, and a frame close that
// comes meanwhile.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/AppState.h"
#include "platform/controls/ListBox.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

// Stands in for a socket call that waits for data that never comes: it calls the hook the
// way the socket layer does, until the call is cancelled, and gives up after a bounded number
// of rounds so a fault shows as a failure rather than a hang.
struct FakeWait {
  int maxRounds = 200;
  std::function<void(int round)> eachRound;
  int rounds = 0;
  bool cancelled = false;

  void run() {
    SocketLayerState& s = app().sockets;
    s.inBlockingCall = true;
    for (rounds = 0; rounds < maxRounds && !s.cancelRequested; ++rounds) {
      if (eachRound) eachRound(rounds);
      s.blockingHook();
    }
    cancelled = s.cancelRequested;
    s.cancelRequested = false;
    s.inBlockingCall = false;
  }
};

class WindowBlockingHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    installBlockingHook();
    app().sockets.cancelRequested = false;
  }
  void TearDown() override {
    app().sockets.blockingHook = nullptr;
    app().sockets.inBlockingCall = false;
  }
};

// Input during a wait goes where it always goes (what it may start is for the program to
// decide); Escape alone is kept, and cancels the wait.
TEST_F(WindowBlockingHookTest, InputDuringTheWaitArrivesAndEscapeCancelsIt) {
  QWidget top;
  auto* edit = new QLineEdit(&top);
  auto* button = new QPushButton(QStringLiteral("Go"), &top);
  button->move(0, 40);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  top.show();
  edit->setFocus();

  FakeWait wait;
  wait.eachRound = [&](int round) {
    // Input arriving during the wait, as the window system would deliver it.
    if (round == 1) {
      QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a"));
      const QPointF at(5, 5);
      QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, at, at,
                                                          Qt::LeftButton, Qt::LeftButton, {}));
      QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, at, at,
                                                          Qt::LeftButton, Qt::NoButton, {}));
    }
    if (round == 3)
      QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
  };
  wait.run();
  EXPECT_TRUE(wait.cancelled);
  EXPECT_EQ(wait.rounds, 4);  // ended by the Escape of round 3
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
  EXPECT_EQ(clicks, 1);
}

// A double-click starts a fetch from inside its press; the release that follows arrives during
// the wait. The widget must still see it, or it takes the next click for the end of a drag.
TEST_F(WindowBlockingHookTest, ButtonReleaseDuringTheWaitReachesTheWidget) {
  QWidget top;
  auto* button = new QPushButton(QStringLiteral("Go"), &top);
  top.show();
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(button, &press);
  ASSERT_TRUE(button->isDown());

  FakeWait wait;
  wait.maxRounds = 3;
  wait.eachRound = [&](int round) {
    if (round == 0)
      QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, at, at,
                                                          Qt::LeftButton, Qt::NoButton, {}));
  };
  wait.run();
  EXPECT_FALSE(button->isDown()) << "the release was swallowed";
}

TEST_F(WindowBlockingHookTest, EscapeTypedOnTheKeyboardCancelsTheWait) {
  // A real key press asks the focus widget whether it overrides shortcuts before the key
  // itself arrives; refusing that question must not swallow the Escape.
  QWidget top;
  auto* edit = new QLineEdit(&top);
  top.show();
  QApplication::setActiveWindow(&top);
  edit->setFocus();
  FakeWait wait;
  wait.eachRound = [&](int round) {
    // Typed while the hook runs, as the window system delivers it.
    if (round == 1) QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Escape); });
  };
  wait.run();
  EXPECT_TRUE(wait.cancelled);
  EXPECT_EQ(wait.rounds, 2);
}

TEST_F(WindowBlockingHookTest, ShowsListEntriesAndRunsRegisteredFlushesDuringTheWait) {
  class Holder : public TWindow {
   public:
    Holder() : TWindow(nullptr, "menu") {}
  } window;
  auto* list = window.makeChild<TListBox>(150, 0, 0, 300, 200);
  ASSERT_TRUE(window.Create());
  QAbstractItemModel* model = qobject_cast<QListView*>(list->HWindow())->model();
  int flushes = 0;
  const int id = registerRepaintFlush([&] { ++flushes; });

  platformState().lastRepaintFlush = {};  // no flush for a long while
  FakeWait wait;
  wait.maxRounds = 5;
  int shownAtRound2 = -1;
  std::vector<int> flushesByRound;
  wait.eachRound = [&](int round) {
    if (round == 0)
      for (int i = 0; i < 500; ++i) list->AddString("[F] line " + std::to_string(i));
    if (round == 2) shownAtRound2 = model->rowCount();
    // The flushes ran in the first round; rounds 1 and 2 come as if at once after a flush,
    // and the flushes run again only when a view asks (round 3) or RepaintInterval has gone
    // by (round 4).
    if (round == 1 || round == 2) platformState().lastRepaintFlush = std::chrono::steady_clock::now();
    if (round == 3) repaintSoon();
    if (round == 4) platformState().lastRepaintFlush -= RepaintInterval;
    flushesByRound.push_back(flushes);
  };
  wait.run();
  flushesByRound.push_back(flushes);
  EXPECT_EQ(shownAtRound2, 500);
  EXPECT_EQ(flushesByRound, (std::vector<int>{0, 1, 1, 1, 2, 3}));
  unregisterRepaintFlush(id);
  platformState().lastRepaintFlush -= RepaintInterval;
  wait.run();
  EXPECT_EQ(flushes, 3);
}

// A frame whose command runs a waiting call, as New Gopher runs a fetch.
class FetchingFrame : public TMDIFrame {
 public:
  FetchingFrame(bool* destroyed) : TMDIFrame("Skein for Windows", "GOPHERMENU"), destroyed_(destroyed) {}
  ~FetchingFrame() override { *destroyed_ = true; }
  void Command(int id) override {
    if (id != 260) return;
    wait.eachRound = [this](int round) {
      if (round == 2) QCoreApplication::postEvent(HWindow(), new QCloseEvent);
    };
    wait.run();
    closesDuringWait = closes;
  }
  void WMClose() override {
    ++closes;
    TMDIFrame::WMClose();
  }
  FakeWait wait;
  int closes = 0;
  int closesDuringWait = -1;

 private:
  bool* destroyed_;
};

TEST_F(WindowBlockingHookTest, FrameCloseDuringAWaitCancelsItAndClosesAfterwards) {
  bool destroyed = false;
  auto* frame = new FetchingFrame(&destroyed);  // deletes itself when it closes
  ASSERT_TRUE(frame->Create());
  frame->HWindow()->show();
  ASSERT_TRUE(frame->GetMenu()->Choose(260));
  EXPECT_TRUE(frame->wait.cancelled);
  EXPECT_EQ(frame->wait.rounds, 3);  // the close of round 2 cancelled the wait
  EXPECT_EQ(frame->closesDuringWait, 0);
  EXPECT_FALSE(destroyed);
  // Back in the event loop the close goes ahead.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(destroyed);
}

}  // namespace
