// The application object, its message loop and accelerator, message boxes and the cursor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "app/AppState.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/Application.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/Menu.h"
#include "support/Modal.h"

namespace {

class CountingFrame : public TMDIFrame {
 public:
  CountingFrame() : TMDIFrame("Skein for Windows", "GOPHERMENU") {}
  void Command(int id) override { commands.push_back(id); }
  std::vector<int> commands;
};

// An application whose main window is a CountingFrame; quitAt says when the quit comes.
class TestApp : public TApplication {
 public:
  enum class Quit { DuringInit, FromTheLoop };
  TestApp(Quit when, int code) : TApplication("CMDLGAP"), when_(when), code_(code) {}
  void InitMainWindow() override {
    MainWindow = new CountingFrame;  // owned by the application
    if (when_ == Quit::DuringInit) PostQuitMessage(code_);
  }
  void InitInstance() override {
    TApplication::InitInstance();
    LoadAccelerators("ACCELERATORS_1");
    if (when_ == Quit::FromTheLoop) {
      const int code = code_;
      QTimer::singleShot(0, [code] { PostQuitMessage(code); });
    }
  }

 private:
  Quit when_;
  int code_;
};

class WindowAppTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAppState(); }
};

TEST_F(WindowAppTest, RunEndsWithTheQuitMessagesCode) {
  struct Case {
    const char* name;
    TestApp::Quit when;
    int code;
  };
  const Case cases[] = {
      {"quit posted before the loop starts", TestApp::Quit::DuringInit, 0},
      {"quit posted from inside the loop", TestApp::Quit::FromTheLoop, 3},
  };
  for (const Case& c : cases) {
    TestApp a(c.when, c.code);
    EXPECT_EQ(a.Run(), c.code) << c.name;
    EXPECT_EQ(a.Status, c.code) << c.name;
    EXPECT_TRUE(QuitPosted()) << c.name;
    ASSERT_NE(a.MainWindow, nullptr) << c.name;
    EXPECT_NE(a.MainWindow->HWindow(), nullptr) << c.name;
  }
}

TEST_F(WindowAppTest, F3SendsFindNextOnlyWhileItsItemIsEnabled) {
  TestApp a(TestApp::Quit::DuringInit, 0);
  a.Run();
  auto* frame = static_cast<CountingFrame*>(a.MainWindow);
  QWidget* w = frame->HWindow();
  w->show();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w, Qt::Key_F3);
  EXPECT_TRUE(frame->commands.empty());
  frame->GetMenu()->EnableMenuItem(126, MF_ENABLED);
  QTest::keyClick(w, Qt::Key_F3);
  EXPECT_EQ(frame->commands, std::vector<int>{126});
  frame->GetMenu()->EnableMenuItem(126, MF_GRAYED);
  QTest::keyClick(w, Qt::Key_F3);
  EXPECT_EQ(frame->commands, std::vector<int>{126});
}

TEST_F(WindowAppTest, ClosingTheMainWindowLeavesTheApplicationWithoutOne) {
  TestApp a(TestApp::Quit::DuringInit, 0);
  a.Run();
  a.MainWindow->CloseWindow();
  EXPECT_EQ(a.MainWindow, nullptr);
}

TEST_F(WindowAppTest, MessageBoxShowsTextAndCaptionAndReturnsTheAnswer) {
  struct Case {
    const char* name;
    unsigned style;
    const char* press;
    int result;
    std::vector<std::string> buttons;
  };
  const Case cases[] = {
      {"OK box", MB_OK, "OK", IDOK, {"OK"}},
      {"question answered Yes", MB_YESNO, "Yes", IDYES, {"Yes", "No"}},
      {"question answered No", MB_YESNO, "No", IDNO, {"Yes", "No"}},
  };
  for (const Case& c : cases) {
    modal::Answers answers({modal::press(c.press)});
    EXPECT_EQ(MessageBox(nullptr, "Gopher <not> available", "Sorry!", c.style), c.result) << c.name;
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].caption, "Sorry!");
    EXPECT_EQ(answers.seen()[0].text, "Gopher <not> available");
    EXPECT_EQ(answers.seen()[0].buttons, c.buttons) << c.name;
    EXPECT_EQ(answers.unexpected(), 0u);
  }
}

TEST_F(WindowAppTest, MessageBoxShowsServerTextAsUtf8OrLatin1) {
  // A box may carry a server's bytes ("When connected, log in as %s" with its login name).
  const struct {
    const char* name;
    const char* text;
    const char* shown;  // as UTF-8
  } cases[] = {
      {"UTF-8", "log in as caf\xC3\xA9", "log in as caf\xC3\xA9"},
      {"Latin-1", "log in as caf\xE9", "log in as caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    modal::Answers answers({modal::press("OK")});
    MessageBox(nullptr, c.text, "information", MB_OK);
    ASSERT_EQ(answers.seen().size(), 1u) << c.name;
    EXPECT_EQ(answers.seen()[0].text, c.shown) << c.name;
  }
}

TEST_F(WindowAppTest, MessageBoxWithAnOwnerAndAnEmptyCaption) {
  CountingFrame frame;
  ASSERT_TRUE(frame.Create());
  modal::Answers answers({modal::press("Yes")});
  EXPECT_EQ(MessageBox(&frame, "File too large to display completely.\nSave it to disk?", "",
                       MB_YESNO),
            IDYES);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].caption, "");
}

// The cursor on the screen once the events of the next `ms` milliseconds have run.
const QCursor* overrideAfter(int ms) {
  QTest::qWait(ms);
  return QApplication::overrideCursor();
}

TEST_F(WindowAppTest, SetCursorReturnsTheCursorItReplacesAndShowsTheWaitCursorOnceTheWaitLasts) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  const int delay = static_cast<int>(WaitCursorDelay.count());
  HCURSOR wait = LoadCursor(IDC_WAIT);
  EXPECT_EQ(wait, LoadCursor(IDC_WAIT));
  QElapsedTimer waited;
  waited.start();
  HCURSOR before = SetCursor(wait);
  EXPECT_EQ(before, LoadCursor(IDC_ARROW));
  const QCursor* early = overrideAfter(delay / 4);
  if (waited.elapsed() < delay) {
    EXPECT_EQ(early, nullptr) << "on the screen before the wait lasted";
  }
  while (QApplication::overrideCursor() == nullptr && waited.elapsed() < 20 * delay)
    QTest::qWait(delay / 10);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Setting it twice (a nested command) and restoring each time in turn.
  HCURSOR again = SetCursor(wait);
  EXPECT_EQ(again, wait);
  EXPECT_EQ(SetCursor(again), wait);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A wait over within the delay never reaches the screen, not even afterwards, and the
  // next one still does.
  SetCursor(wait);
  EXPECT_EQ(SetCursor(before), wait);
  EXPECT_EQ(overrideAfter(3 * delay), nullptr);
  SetCursor(wait);
  SetCursor(before);
  SetCursor(wait);
  ASSERT_NE(overrideAfter(3 * delay), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetCursor(before);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "shown once, restored once";
}

}  // namespace
