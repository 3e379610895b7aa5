// The list box and static controls on real widgets.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "app/AppState.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"
#include "support/ListFont.h"

namespace {

// A plain window that holds controls, as the program's windows do.
class Holder : public TWindow {
 public:
  Holder() : TWindow(nullptr, "holder") {}
};

// Each test gets its own window, and the controls in it are raw pointers registered with that
// window. A pointer from makeChild is good only until the control is deleted or the window is
// reset.
class WindowControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    window = std::make_unique<Holder>();
    window->Attr.W = 400;
    window->Attr.H = 300;
  }
  void TearDown() override {
    window.reset();
    // The limit sits in the program-wide state, which outlives the fixture. Putting the default
    // back keeps a test that lowers it from changing what later tests can add.
    app().platform.listBoxLimit = PlatformState{}.listBoxLimit;
  }
  // A created list box with entries.
  TListBox* listWith(const std::vector<std::string>& entries) {
    // The entries go in before Create, so the list has to hold them without a widget and hand them
    // over later. Other tests count on the height of 200 pixels.
    auto* list = window->makeChild<TListBox>(150, 0, 0, 300, 200);
    for (const auto& e : entries) list->AddString(e);
    EXPECT_TRUE(window->Create());
    return list;
  }
  // Gives null if the widget is not a QListView. Call it after Create, as listWith does.
  static QListView* viewOf(TListBox* list) { return qobject_cast<QListView*>(list->HWindow()); }
  // Appends n entries, each named by its row.
  static void add(TListBox* list, int n) {
    // The count is read again before each append, so the numbering goes on across calls: with 400
    // entries present, the next one is "entry 400".
    for (int i = 0; i < n; ++i) list->AddString("entry " + std::to_string(list->GetCount()));
  }
  // The blocking hook's repaint, as a wait of a transfer makes it.
  static void repaint() {
    // The request comes first, because the hook step is what carries it out.
    repaintSoon();
    blockingHookStep();
  }

  std::unique_ptr<Holder> window;
};

TEST_F(WindowControlsTest, ListBoxRefusesEntriesPastTheLimitAndKeepsOrder) {
  app().platform.listBoxLimit = 3;
  TListBox* list = listWith({});
  EXPECT_EQ(list->AddString("zebra"), 0);
  EXPECT_EQ(list->AddString("apple"), 1);
  EXPECT_EQ(list->AddString("mango"), 2);
  // A refused entry gives a negative value instead of a row, and the count below stays at 3.
  EXPECT_LT(list->AddString("one too many"), 0);
  EXPECT_EQ(list->GetCount(), 3);
  std::string s;
  list->GetString(s, 0);
  EXPECT_EQ(s, "zebra");  // not sorted
  list->GetString(s, 1);
  EXPECT_EQ(s, "apple");
  // Rows run from 0 to 2 here, so 3 is the first one out of range.
  EXPECT_EQ(list->GetString(s, 3), LB_ERR);
}

TEST_F(WindowControlsTest, GetSelStringCutsToOneLessThanTheMaximum) {
  struct Case {
    const char* name;
    int maxChars;
    std::string expected;
  };
  // The text has 15 characters and the maximum counts one more than can be copied: 16 gives all
  // 15, 15 gives 14, 5 gives the 4 of the tag, and 1 gives none.
  const Case cases[] = {
      {"room for all", 100, "[D] Gopher menu"},
      {"exactly the length plus one", 16, "[D] Gopher menu"},
      {"one short", 15, "[D] Gopher men"},
      {"tag only", 5, "[D] "},
      {"no room", 1, ""},
  };
  TListBox* list = listWith({"first", "[D] Gopher menu"});
  ASSERT_EQ(list->SetSelIndex(1), 1);
  for (const Case& c : cases) {
    // The starting text shows that the case with no room really empties the string instead of
    // leaving it alone.
    std::string out = "unchanged";
    EXPECT_EQ(list->GetSelString(out, c.maxChars), static_cast<int>(c.expected.size())) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST_F(WindowControlsTest, NothingSelectedGivesErrorsAndLeavesTheBuffer) {
  TListBox* list = listWith({"a", "b"});
  std::string out = "kept";
  EXPECT_EQ(list->GetSelIndex(), LB_ERR);
  EXPECT_EQ(list->GetSelString(out, 80), LB_ERR);
  EXPECT_EQ(out, "kept");
  // A row out of range is refused and selects nothing, as the next check shows.
  EXPECT_EQ(list->SetSelIndex(5), LB_ERR);
  EXPECT_EQ(list->GetSelIndex(), LB_ERR);
}

TEST_F(WindowControlsTest, ListBoxShowsItsScrollBarOnlyWhileItsEntriesDoNotFit) {
  TListBox* list = listWith({"only entry"});
  QScrollBar* bar = viewOf(list)->verticalScrollBar();
  window->Show();
  // The view lays its entries out in a pass of its own, after the events that added them.
  const auto laidOut = [] { QTest::qWait(50); };
  laidOut();
  EXPECT_FALSE(bar->isVisible()) << "one entry fits";
  for (int i = 0; i < 200; ++i) list->AddString("entry " + std::to_string(i));
  // Waiting for the bar to appear can stop as soon as it does. The checks for a hidden bar need
  // the fixed wait instead, since they could pass before the layout has run.
  EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 5000))
      << "200 entries do not fit in 200 pixels";
  list->ClearList();
  list->AddString("alone again");
  laidOut();
  EXPECT_FALSE(bar->isVisible()) << "cleared, one entry fits again";
}

TEST_F(WindowControlsTest, EntriesReachTheViewInOneBatchButReadsSeeThemAtOnce) {
  TListBox* list = listWith({});
  QAbstractItemModel* model = viewOf(list)->model();
  // No events run inside this loop, so the view cannot catch up through them while the list itself
  // already counts every entry.
  for (int i = 0; i < 1000; ++i) list->AddString("entry " + std::to_string(i));
  EXPECT_EQ(list->GetCount(), 1000);
  std::string s;
  list->GetString(s, 999);
  EXPECT_EQ(s, "entry 999");
  // Reading the view's model is what the screen sees: it catches up when events run.
  EXPECT_LT(model->rowCount(), 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->rowCount(), 1000);
  EXPECT_EQ(model->index(999, 0).data().toString().toStdString(), "entry 999");
  // Selecting an entry not yet shown works too.
  list->AddString("late");
  // Row 1000 is the 1001st entry, and no events have run since it was added.
  EXPECT_EQ(list->SetSelIndex(1000), 1000);
  EXPECT_EQ(list->GetSelIndex(), 1000);
}

TEST_F(WindowControlsTest, AFillingListShowsNewEntriesOnceTheyDoubleItOrAfterAWait) {
  TListBox* list = listWith({});
  QAbstractItemModel* model = viewOf(list)->model();
  list->SetFilling(true);
  add(list, 400);
  repaint();
  ASSERT_EQ(model->rowCount(), 400) << "the first showing";
  QElapsedTimer sinceShown;
  // The clock starts after the repaint that showed 400 entries. The check below counts only while
  // the wait has not run out, because on a slow machine the entries may rightly be shown by time
  // alone.
  sinceShown.start();
  add(list, 399);
  repaint();
  if (sinceShown.elapsed() < TListBox::FillingShowWait.count()) {
    EXPECT_EQ(model->rowCount(), 400) << "399 more do not double 400";
  }
  // This brings the list from 799 to 800 entries, exactly twice the 400 last shown, so reaching
  // the double is enough.
  add(list, 1);
  repaint();
  EXPECT_EQ(model->rowCount(), 800) << "400 more double it";
  sinceShown.start();
  add(list, 1);
  repaint();
  if (sinceShown.elapsed() < TListBox::FillingShowWait.count()) {
    EXPECT_EQ(model->rowCount(), 800) << "one entry is held back";
  }
  std::string s;
  list->GetString(s, 800);
  EXPECT_EQ(s, "entry 800") << "reads see it at once";
  // The extra 50 milliseconds put the repaint clearly past the wait.
  QTest::qWait(static_cast<int>(TListBox::FillingShowWait.count()) + 50);
  repaint();
  EXPECT_EQ(model->rowCount(), 801) << "shown once the wait is over";
  add(list, 2);
  // No repaint is made here: ending the fill must itself hand over the last two entries, 801 + 2 =
  // 803.
  list->SetFilling(false);
  EXPECT_EQ(model->rowCount(), 803) << "the end of the fill shows every entry";
}

TEST_F(WindowControlsTest, AFillingListShowsItsFirstScreenfulAtOnceWhateverCameBefore) {
  TListBox* list = listWith({});
  QListView* view = viewOf(list);
  window->Show();
  QTest::qWait(50);
  // Rows per screen are estimated from the font height; the max keeps the division from dividing
  // by zero.
  const int screen = view->viewport()->height() / std::max(1, view->fontMetrics().height());
  // With at least 6 rows, the first batch is 4 or more, and 3 added to 4 make 7, short of the
  // double. With 5 rows, 3 and 3 would double the list and the test would no longer tell the two
  // rules apart.
  ASSERT_GE(screen, 6) << "a view of 200 pixels holds a few rows";
  list->SetFilling(true);
  add(list, screen - 2);
  repaint();
  ASSERT_EQ(view->model()->rowCount(), screen - 2) << "what came first, short of a screen";
  add(list, 3);
  repaint();
  EXPECT_EQ(view->model()->rowCount(), screen + 1)
      << "three more fill the screen and are shown, though they do not double the list";
  list->SetFilling(false);
}

TEST_F(WindowControlsTest, DeleteAndClearKeepViewAndEntriesInStep) {
  TListBox* list = listWith({"a", "b", "c"});
  QAbstractItemModel* model = viewOf(list)->model();
  // DeleteString returns how many entries are left, not the row removed.
  EXPECT_EQ(list->DeleteString(1), 2);
  EXPECT_EQ(list->DeleteString(7), LB_ERR);
  // No events have run since the deletion, so it must reach the model directly, unlike appended
  // entries, which may lag behind.
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->index(1, 0).data().toString().toStdString(), "c");
  list->ClearList();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(list->AddString("again"), 0);
}

TEST_F(WindowControlsTest, EntriesShowUtf8OrLatin1ButKeepTheirBytes) {
  // The byte e9 at the end is not valid UTF-8, so this text can only be read as Latin-1, while the
  // two bytes c3 a9 below are the UTF-8 form of the same letter.
  const std::string latin1 = "caf\xe9";
  const std::string utf8 = "caf\xc3\xa9";
  TListBox* list = listWith({latin1, utf8});
  QCoreApplication::processEvents();
  QAbstractItemModel* model = viewOf(list)->model();
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("caf\u00e9"));
  EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("caf\u00e9"));
  std::string raw;
  list->GetString(raw, 0);
  EXPECT_EQ(raw, latin1);
}

TEST_F(WindowControlsTest, DoubleClickAndEnterOnAnEntryNotifyNothingElseDoes) {
  struct Case {
    const char* name;
    bool select;
    std::function<void(QListView*)> act;
    int notifications;
  };
  auto rowCenter = [](QListView* v, int row) {
    // The point is in viewport coordinates, which is why the mouse events go to the viewport and
    // not to the view.
    return v->visualRect(v->model()->index(row, 0)).center();
  };
  const Case cases[] = {
      {"Enter on the selected entry", true,
       [](QListView* v) { QTest::keyClick(v, Qt::Key_Return); }, 1},
      {"keypad Enter on the selected entry", true,
       [](QListView* v) { QTest::keyClick(v, Qt::Key_Enter); }, 1},
      {"keypad Enter as the keyboard sends it, with the keypad modifier", true,
       [](QListView* v) { QTest::keyClick(v, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
      {"Enter on a fresh list: the highlighted first row is the selected one", false,
       [](QListView* v) { QTest::keyClick(v, Qt::Key_Return); }, 1},
      {"double-click on an entry", false,
       [&](QListView* v) { QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rowCenter(v, 1)); },
       1},
      {"double-click below the entries", false,
       [](QListView* v) { QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, QPoint(5, 190)); },
       0},
      {"single click on an entry", false,
       [&](QListView* v) { QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rowCenter(v, 0)); },
       0},
      {"arrow key changing the selection", true,
       [](QListView* v) { QTest::keyClick(v, Qt::Key_Down); }, 0},
  };
  for (const Case& c : cases) {
    // Assigning the new window destroys the last case's window, so no selection or handler carries
    // over.
    window = std::make_unique<Holder>();  // a fresh window per case
    window->Attr.W = 400;
    window->Attr.H = 300;
    TListBox* list = listWith({"one", "two"});
    window->HWindow()->show();
    // The entries must be in the model and laid out before a case asks for the centre of a row.
    QCoreApplication::processEvents();
    std::vector<int> codes;
    list->onNotify = [&](int code) { codes.push_back(code); };
    // The handler is already set, so this also shows that selecting from code notifies nobody.
    if (c.select) list->SetSelIndex(0);
    c.act(viewOf(list));
    EXPECT_EQ(static_cast<int>(codes.size()), c.notifications) << c.name;
    for (int code : codes) EXPECT_EQ(code, LBN_DBLCLK) << c.name;
  }
}

TEST_F(WindowControlsTest, NotifyHandlerMayDeleteTheListBox) {
  TListBox* list = listWith({"one"});
  window->HWindow()->show();
  list->SetSelIndex(0);
  QPointer<QWidget> view = list->HWindow();
  // The list goes away while its own view is still handling the key press, so the widget has to
  // outlive the handler.
  list->onNotify = [&](int) { window->deleteChild(list); };
  QTest::keyClick(view.data(), Qt::Key_Return);
  // The control leaves its parent at once; only the widget's end may be put off.
  EXPECT_EQ(window->GetLastChild(), nullptr);
  runDeferredDeletes();
  // Qt holds back DeferredDelete events until control returns to an event loop, and the test has
  // none running, so they are sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

TEST_F(WindowControlsTest, DeletingAControlRemovesItsWidgetAndItsPlaceAmongTheChildren) {
  auto* status = window->makeChild<TStatic>(-1, "", 110, 110, 300, 100, 100);
  auto* list = window->makeChild<TListBox>(150, 0, 0, 608, 381);
  ASSERT_TRUE(window->Create());
  EXPECT_EQ(window->GetLastChild(), list);
  QPointer<QWidget> listWidget = list->HWindow();
  ASSERT_FALSE(listWidget.isNull());
  // Outside any event of the widget nothing is put off: the widget is gone as soon as delete
  // returns.
  delete list;
  EXPECT_TRUE(listWidget.isNull());
  EXPECT_EQ(window->GetLastChild(), status);
  ASSERT_EQ(window->Children().size(), 1u);
  // A control held by a unique_ptr goes the same way when reset.
  std::unique_ptr<TStatic> owned(window->makeChild<TStatic>(-1, "x", 0, 0, 10, 10, 10));
  EXPECT_EQ(window->GetLastChild(), owned.get());
  // Deleting the control takes it off the window's list, so the window will not delete it a second
  // time.
  owned.reset();
  EXPECT_EQ(window->GetLastChild(), status);
}

TEST_F(WindowControlsTest, StaticShowsLineEndsAsLineBreaksAndHonoursItsStyles) {
  struct Case {
    const char* name;
    std::string text;
    QString shown;
  };
  const Case cases[] = {
      {"CR LF", "Gopher not available\r\nTry later", QStringLiteral("Gopher not available\nTry later")},
      {"LF alone", "a\nb", QStringLiteral("a\nb")},
      {"markup shown as typed", "<b>bold</b>", QStringLiteral("<b>bold</b>")},
      {"empty", "", QString()},
  };
  auto* stat = window->makeChild<TStatic>(-1, "", 0, 405, 630, 20, 60);
  // The styles are set before Create, which builds the label from them.
  stat->Attr.Style |= WS_BORDER | SS_CENTER;
  auto* plain = window->makeChild<TStatic>(-1, "start", 0, 0, 100, 20, 0);
  ASSERT_TRUE(window->Create());
  auto* label = qobject_cast<QLabel*>(stat->HWindow());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->frameShape(), QFrame::Box);
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(label->geometry(), QRect(0, 405, 630, 20));
  EXPECT_EQ(qobject_cast<QLabel*>(plain->HWindow())->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(qobject_cast<QLabel*>(plain->HWindow())->text(), QStringLiteral("start"));
  for (const Case& c : cases) {
    stat->SetText(c.text);
    EXPECT_EQ(label->text(), c.shown) << c.name;
    // The stored text keeps its CR LF; only the label's copy has the line ends changed.
    EXPECT_EQ(stat->GetText(), c.text) << c.name;
  }
}

// A spinner writes its status line once per line of a reply; the screen is spared most of
// those writes, but ends on the last text and never goes back to an older one.
TEST_F(WindowControlsTest, StaticProgressTextReachesTheScreenLastTextFirst) {
  auto* stat = window->makeChild<TStatic>(-1, "", 0, 405, 630, 20, 60);
  ASSERT_TRUE(window->Create());
  auto* label = qobject_cast<QLabel*>(stat->HWindow());
  ASSERT_NE(label, nullptr);
  // Waits, for a bounded time, until the screen shows `text`.
  auto screenReaches = [&](const QString& text) {
    QElapsedTimer waited;
    waited.start();
    while (label->text() != text && waited.elapsed() < 5000) QTest::qWait(5);
    return label->text() == text;
  };

  for (int i = 0; i < 1000; ++i) {
    stat->ShowProgress("step " + std::to_string(i));
    // The control gives back the newest text at once, even when the label has not shown it yet.
    EXPECT_EQ(stat->GetText(), "step " + std::to_string(i));
  }
  EXPECT_TRUE(screenReaches(QStringLiteral("step 999")));

  // A text held back for the screen gives way to a plain one, then and later.
  stat->ShowProgress("held");
  stat->ShowProgress("held back");
  // The plain text must reach the label without waiting and also drop "held back", or a later
  // repaint would bring that back over the empty text.
  stat->SetText("");
  EXPECT_EQ(label->text(), QString());
  // Three repaint intervals give a leftover repaint ample time to show itself.
  QTest::qWait(static_cast<int>(3 * TStatic::ProgressRepaint.count()));
  EXPECT_EQ(label->text(), QString());
  EXPECT_EQ(stat->GetText(), "");
}

TEST_F(WindowControlsTest, StaticTextIsReadBackWithinItsLength) {
  auto* stat = window->makeChild<TStatic>(-1, "", 0, 0, 10, 10, 5);
  stat->SetText("abcdefgh");
  // The last constructor argument, 5, counts one more than the text can hold, so 4 of the 8
  // characters remain.
  EXPECT_EQ(stat->GetText(), "abcd");
}

TEST_F(WindowControlsTest, ListBoxFontIsFixedPitch) {
  TListBox* list = listWith({"x"});
  const LOGFONT lf = listFont();
  list->SetFont(lf);
  const QFont f = viewOf(list)->font();
  // QFontInfo describes the font really in use, which can differ from the one asked for when that
  // is not installed.
  EXPECT_TRUE(QFontInfo(f).fixedPitch()) << f.family().toStdString();
  EXPECT_EQ(f.pixelSize(), 18);
}

}  // namespace
