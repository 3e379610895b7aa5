// The text view: its byte model, batching, capacity, decoding, selection in byte positions,
// user edits with keys and mouse, scrolling, search, the clipboard and what screen readers
// read, on the real widget (offscreen). What the screen shows is read back through the
// view's accessibility interface, as a screen reader reads it.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "platform/controls/Edit.h"
#include "platform/windows/BlockingHook.h"

namespace {

// A view that records its out-of-space notifications and what it held at each.
class RecordingEdit : public TEdit {
 public:
  RecordingEdit() : TEdit(nullptr, 152, "", 0, 0, 608, 373, 0, true) {}
  void ENErrSpace() override {
    texts.push_back(GetText());
    QAccessibleTextInterface* t = textInterface();
    shown.push_back(t != nullptr ? t->text(0, t->characterCount()) : QString());
  }
  QAbstractScrollArea* widget() const { return qobject_cast<QAbstractScrollArea*>(HWindow()); }
  QAccessibleTextInterface* textInterface() const {
    QAccessibleInterface* a =
        HWindow() != nullptr ? QAccessible::queryAccessibleInterface(HWindow()) : nullptr;
    return a != nullptr ? a->textInterface() : nullptr;
  }

  std::vector<std::string> texts;
  std::vector<QString> shown;
};

class EditTest : public ::testing::Test {
 protected:
  // The capacity belongs to the platform state, which outlives resetAppState.
  void SetUp() override {
    resetAppState();
    savedCapacity = app().platform.editCapacity;
  }
  void TearDown() override { app().platform.editCapacity = savedCapacity; }
  std::size_t savedCapacity = 0;

  // A view with its widget, as a browser window's setup makes it.
  std::unique_ptr<RecordingEdit> makeView() {
    auto view = std::make_unique<RecordingEdit>();
    EXPECT_TRUE(view->Create());
    EXPECT_NE(view->widget(), nullptr);
    return view;
  }

  static std::vector<std::string> lines(const TEdit& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.GetNumLines(); ++i) out.push_back(v.GetLine(i, v.GetLineLength(i)));
    return out;
  }

  // The lines as the screen shows them.
  static std::vector<QString> blocks(const RecordingEdit& v) {
    QAccessibleTextInterface* t = v.textInterface();
    EXPECT_NE(t, nullptr);
    if (t == nullptr) return {};
    std::vector<QString> out;
    for (const QString& line : t->text(0, t->characterCount()).split(u'\n')) out.push_back(line);
    return out;
  }

  // The selected text as the screen shows it.
  static QString shownSelection(const RecordingEdit& v) {
    QAccessibleTextInterface* t = v.textInterface();
    int s = 0, e = 0;
    t->selection(0, &s, &e);
    return t->text(s, e);
  }

  // Puts the caret on a line and column with the keyboard, as a user would.
  static void caretTo(QWidget* w, int line, int column) {
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i) QTest::keyClick(w, Qt::Key_Down);
    for (int i = 0; i < column; ++i) QTest::keyClick(w, Qt::Key_Right);
  }

  static std::pair<int, int> selection(const TEdit& v) {
    int s = -1, e = -1;
    v.GetSelection(s, e);
    return {s, e};
  }
};

struct ModelCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<std::string> lines;
  std::string text;
};

// The fetch inserts a line's text and then CR LF; other callers may give LF alone.
TEST_F(EditTest, LinesEndInCrLfAndPositionsCountLineEndsAsTwo) {
  const std::vector<ModelCase> cases = {
      {"empty view", {}, {""}, ""},
      {"line then line end", {"abc", "\r\n", "def", "\r\n"}, {"abc", "def", ""}, "abc\r\ndef\r\n"},
      {"empty line in the middle", {"a", "\r\n", "", "\r\n", "b"}, {"a", "", "b"}, "a\r\n\r\nb"},
      {"lone LF ends a line", {"a\nb"}, {"a", "b"}, "a\r\nb"},
      {"CR and LF in two pieces", {"a\r", "\n"}, {"a", ""}, "a\r\n"},
      {"lone CR stays in its line", {"a\rb", "\r\n"}, {"a\rb", ""}, "a\rb\r\n"},
      {"one line in many pieces", {"ab", "cd", "ef"}, {"abcdef"}, "abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool withWidget : {false, true}) {
      SCOPED_TRACE(withWidget ? "with widget" : "before the widget exists");
      std::unique_ptr<RecordingEdit> view =
          withWidget ? makeView() : std::make_unique<RecordingEdit>();
      for (const auto& p : c.pieces) view->Insert(p);
      EXPECT_EQ(lines(*view), c.lines);
      EXPECT_EQ(view->GetText(), c.text);
      EXPECT_EQ(view->GetTextLength(), static_cast<int>(c.text.size()));
      int start = -1, end = -1;
      view->GetSelection(start, end);
      EXPECT_EQ(start, static_cast<int>(c.text.size())) << "caret after the inserted text";
      EXPECT_EQ(end, start);
      EXPECT_TRUE(view->texts.empty());
    }
  }
}

TEST_F(EditTest, OutOfRangeLinesReadAsEmpty) {
  RecordingEdit view;
  view.Insert("abc\r\n");
  EXPECT_EQ(view.GetLineLength(-1), 0);
  EXPECT_EQ(view.GetLineLength(2), 0);
  EXPECT_EQ(view.GetLine(5, 10), "");
  EXPECT_EQ(view.GetLine(0, 2), "ab");
}

TEST_F(EditTest, ReadsSeeBatchedTextAndFlushShowsItWhole) {
  auto view = makeView();
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    const std::string line = "line " + std::to_string(i);
    view->Insert(line);
    view->Insert("\r\n");
    expected += line + "\r\n";
  }
  EXPECT_EQ(view->GetNumLines(), 501);
  EXPECT_EQ(view->GetLine(499, 100), "line 499");
  EXPECT_EQ(view->GetText(), expected);
  // The widget did no work per piece: its scroll range has not moved yet.
  QScrollBar* bar = view->widget()->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 0);

  view->Flush();
  EXPECT_EQ(blocks(*view).size(), 501u);
  EXPECT_EQ(blocks(*view)[499], "line 499");
  EXPECT_GT(bar->maximum(), 400);
  EXPECT_EQ(bar->value(), bar->maximum()) << "the view follows the caret to the text's end";
  EXPECT_EQ(view->textInterface()->cursorPosition(), view->textInterface()->characterCount());

  // The screen also catches up whenever the event loop runs, and when a waiting socket call
  // lets it repaint.
  view->Insert("\r\ntail");
  EXPECT_EQ(blocks(*view).back(), "tail") << "what is read is always the whole text";
  // The range lets the last line scroll to the bottom of the view.
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->maximum(), view->GetNumLines() - bar->pageStep());
  view->Insert("\r\nwhile waiting");
  blockingHookStep();
  EXPECT_EQ(bar->maximum(), view->GetNumLines() - bar->pageStep());
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(EditTest, FontChangeWhileTextIsBatchedLosesNothing) {
  auto view = makeView();
  view->Insert("caf\xE9\r\nsecond");
  LOGFONT lf;
  lf.lfHeight = 18;
  lf.lfFaceName = "Fixedsys";
  view->SetFont(lf);
  QCoreApplication::processEvents();
  view->Insert("\r\nthird");
  view->SetFont(lf);
  EXPECT_EQ(view->GetText(), "caf\xE9\r\nsecond\r\nthird");
  view->Flush();
  EXPECT_EQ(blocks(*view),
            (std::vector<QString>{QString::fromLatin1("caf\xE9"), "second", "third"}));
}

struct CapacityCase {
  const char* name;
  std::size_t capacity;
  std::vector<std::string> pieces;
  std::string text;                   // what the view holds afterwards
  std::vector<std::string> atSignal;  // the view's text at each out-of-space signal
};

// A transfer appends while the user reads: what the user selected, and where the view is,
// stay; the text goes to the end, and a full view signals as Insert does.
TEST_F(EditTest, AppendGoesToTheEndAndLeavesTheSelectionAndTheView) {
  auto view = makeView();
  for (int i = 0; i < 100; ++i) view->Append("line " + std::to_string(i) + "\r\n");
  view->Flush();
  view->SetSelection(8, 14);  // "line 1", the second line
  QScrollBar* bar = view->widget()->verticalScrollBar();
  bar->setValue(20);
  for (int i = 100; i < 200; ++i) {
    view->Append("line " + std::to_string(i));
    view->Append("\r\n");
  }
  blockingHookStep();
  view->Flush();
  EXPECT_EQ(view->GetNumLines(), 201);
  EXPECT_EQ(view->GetLine(199, 100), "line 199");
  EXPECT_EQ(selection(*view), std::make_pair(8, 14));
  EXPECT_EQ(shownSelection(*view), "line 1");
  EXPECT_EQ(bar->value(), 20) << "the view stays where the user put it";
  EXPECT_GT(bar->maximum(), 150);

  app().platform.editCapacity = static_cast<std::size_t>(view->GetTextLength()) + 3;
  view->Append("abc");
  view->Append("d");
  EXPECT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->GetText().substr(view->GetText().size() - 3), "abc");
}

TEST_F(EditTest, PieceThatDoesNotFitSignalsInsideInsertAndInsertsNothing) {
  const std::vector<CapacityCase> cases = {
      {"fits exactly", 7, {"12345", "\r\n"}, "12345\r\n", {}},
      {"one byte too many", 7, {"12345", "\r\n", "x"}, "12345\r\n", {"12345\r\n"}},
      {"a piece is all or nothing", 8, {"1234", "56789"}, "1234", {"1234"}},
      {"later pieces that fit still go in", 6, {"1234", "56789", "56"}, "123456", {"1234"}},
      {"a lone LF counts as a line end", 3, {"a\nb"}, "", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().platform.editCapacity = c.capacity;
    auto view = makeView();
    for (const auto& p : c.pieces) view->Insert(p);
    EXPECT_EQ(view->GetText(), c.text);
    EXPECT_EQ(view->texts, c.atSignal);
  }
}

TEST_F(EditTest, ViewShowsWhatFittedWhenItSignals) {
  app().platform.editCapacity = 12;
  auto view = makeView();
  view->Insert("hello");
  view->Insert("\r\n");
  view->Insert("far too long");
  ASSERT_EQ(view->shown.size(), 1u);
  EXPECT_EQ(view->shown[0], "hello\n");
}

TEST_F(EditTest, PasteOrTypingIntoFullViewSignalsAndChangesNothing) {
  app().platform.editCapacity = 5;
  auto view = makeView();
  view->Insert("abcd");
  QGuiApplication::clipboard()->setText("xy");
  view->Paste();
  EXPECT_EQ(view->GetText(), "abcd");
  EXPECT_EQ(view->texts.size(), 1u);

  // The keyboard's own paste goes the same way.
  view->widget()->setFocus();
  QTest::keyClick(view->widget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "abcd");
  EXPECT_EQ(view->texts.size(), 2u);

  QTest::keyClicks(view->widget(), "e");  // the fifth byte still fits
  EXPECT_EQ(view->GetText(), "abcde");
  QTest::keyClicks(view->widget(), "f");
  EXPECT_EQ(view->GetText(), "abcde");
  EXPECT_EQ(view->texts.size(), 3u);
  // Deleting is always possible in a full view.
  QTest::keyClick(view->widget(), Qt::Key_Backspace);
  EXPECT_EQ(view->GetText(), "abcd");
}

struct DecodeCase {
  const char* name;
  std::string raw;
  QString shown;
};

TEST_F(EditTest, EachLineShowsAsUtf8WhereValidOtherwiseLatin1) {
  const std::vector<DecodeCase> cases = {
      {"ASCII", "plain text", "plain text"},
      {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC", QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
      {"four-byte UTF-8", "\xF0\x9F\x90\x87", QString::fromUtf8("\xF0\x9F\x90\x87")},
      {"Latin-1", "caf\xE9", QString::fromLatin1("caf\xE9")},
      {"valid sequence in an invalid line", "\xC3\xA9\xE9", QString::fromLatin1("\xC3\xA9\xE9")},
      {"overlong form", "\xC0\xAF", QString::fromLatin1("\xC0\xAF")},
      {"encoded surrogate", "\xED\xA0\x80", QStringLiteral(u"\u00ED\u00A0\uFFFD")},
      {"truncated sequence", "ab\xE2\x82", QStringLiteral(u"ab\u00E2\uFFFD")},
      {"byte-order mark kept", "\xEF\xBB\xBFtext", QString::fromUtf8("\xEF\xBB\xBFtext").prepend(QChar(0xFEFF))},
      {"control bytes as pictures", "a\x1B[0m\rb\tc",
       QString::fromUtf8("a\xE2\x90\x9B[0m\xE2\x90\x8D"
                         "b\tc")},
      {"C1 control of a Latin-1 line", "caf\xE9\x85", QStringLiteral(u"caf\u00E9\uFFFD")},
      {"direction mark and zero width space", "a\xE2\x80\x8F" "b\xE2\x80\x8B" "c",
       QStringLiteral(u"a\u21BCb\u2423c")},
      {"no-break space of no width inside the line", "a\xEF\xBB\xBF" "b", QStringLiteral(u"a\u2423b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert(c.raw);
    view->Insert("\r\n");
    view->Insert("next");
    view->Flush();
    EXPECT_EQ(blocks(*view), (std::vector<QString>{c.shown, "next"}));
    EXPECT_EQ(view->GetLine(0, 1000), c.raw) << "the model keeps the bytes";
  }
}

TEST_F(EditTest, LineDecodedWholeWhenItArrivesAcrossFlushes) {
  auto view = makeView();
  view->Insert("caf\xC3");
  view->Flush();
  view->Insert("\xA9");
  view->Flush();
  EXPECT_EQ(blocks(*view), (std::vector<QString>{QString::fromUtf8("caf\xC3\xA9")}));
  view->Insert("\xE9");  // now the line is not UTF-8 any more
  view->Flush();
  EXPECT_EQ(blocks(*view), (std::vector<QString>{QString::fromLatin1("caf\xC3\xA9\xE9")}));
}

TEST_F(EditTest, SelectionCountsBytesWithLineEndsAsTwo) {
  auto view = makeView();
  view->Insert(
      "\xC3\xA9t\xC3\xA9\r\nabc\r\nd\xE9"
      "f");  // UTF-8, ASCII, Latin-1 lines
  view->Flush();

  struct Sel {
    const char* name;
    int start, end;
    QString selected;
  };
  const std::vector<Sel> cases = {
      {"second UTF-8 letter", 3, 5, QString::fromUtf8("\xC3\xA9")},
      {"across a line end", 5, 8, QString("\na")},
      {"Latin-1 byte", 13, 14, QString::fromLatin1("\xE9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSelection(c.start, c.end);
    EXPECT_EQ(shownSelection(*view), c.selected);
    int s = -1, e = -1;
    view->GetSelection(s, e);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(e, c.end);
  }

  // A selection the user makes in the widget comes back in bytes.
  view->widget()->setFocus();
  caretTo(view->widget(), 1, 0);  // "abc": "été" is 5 bytes and its line end 2
  QTest::keyClick(view->widget(), Qt::Key_End, Qt::ShiftModifier);
  int s = -1, e = -1;
  view->GetSelection(s, e);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(e, 10);

  // Positions in the middle of a line end or of a UTF-8 letter move to a boundary.
  view->SetSelection(6, 1);
  view->GetSelection(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
}

TEST_F(EditTest, InsertReplacesTheSelection) {
  auto view = makeView();
  view->Insert("hello world\r\nsecond");
  view->Flush();
  view->SetSelection(0, 5);
  view->Insert("HELLO\r\nthere");
  EXPECT_EQ(view->GetText(), "HELLO\r\nthere world\r\nsecond");
  EXPECT_EQ(blocks(*view), (std::vector<QString>{"HELLO", "there world", "second"}));
  int s = -1, e = -1;
  view->GetSelection(s, e);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(e, 12);
}

TEST_F(EditTest, UserEditsReachTheModelAndKeepUntouchedBytes) {
  auto view = makeView();
  view->Insert("caf\xE9\r\nxyz\r\n\xC3\xA9t\xC3\xA9");
  view->Flush();
  QWidget* w = view->widget();
  w->setFocus();

  caretTo(w, 1, 3);  // end of "xyz"
  QTest::keyClicks(w, "!");
  EXPECT_EQ(view->GetText(), "caf\xE9\r\nxyz!\r\n\xC3\xA9t\xC3\xA9");

  caretTo(w, 0, 4);  // end of the Latin-1 line: it stays Latin-1
  QTest::keyClicks(w, "s");
  EXPECT_EQ(view->GetLine(0, 100), "caf\xE9s");

  caretTo(w, 0, 2);
  QTest::keyClick(w, Qt::Key_Return);
  EXPECT_EQ(view->GetNumLines(), 4);
  EXPECT_EQ(view->GetLine(0, 100), "ca");
  EXPECT_EQ(view->GetLine(1, 100), "f\xE9s");
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(view->GetLine(0, 100), "caf\xE9s");
  EXPECT_EQ(view->GetNumLines(), 3);

  // Shift+Enter ends the line too (there is no line break inside a line).
  caretTo(w, 1, 1);  // after "x" of "xyz!"
  QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(view->GetNumLines(), 4);
  EXPECT_EQ(view->GetLine(1, 100), "x");
  EXPECT_EQ(view->GetLine(2, 100), "yz!");
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(view->GetLine(1, 100), "xyz!");
  EXPECT_EQ(view->GetNumLines(), 3);
  EXPECT_EQ(view->GetLine(2, 100), "\xC3\xA9t\xC3\xA9");

  // Typing a letter beyond ASCII: UTF-8 in a UTF-8 line, Latin-1 in a Latin-1 line.
  caretTo(w, 2, 1);
  QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUtf8("\xC3\xBC"), Qt::NoModifier);
  EXPECT_EQ(view->GetLine(2, 100), "\xC3\xA9\xC3\xBCt\xC3\xA9");
  caretTo(w, 0, 0);
  QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUtf8("\xC3\xBC"), Qt::NoModifier);
  EXPECT_EQ(view->GetLine(0, 100), "\xFC" "caf\xE9s");
  // Joining a UTF-8 line to a Latin-1 one keeps what both showed.
  caretTo(w, 1, 0);
  QTest::keyClick(w, Qt::Key_Backspace);  // "xyz!" joins line 0
  caretTo(w, 1, 0);
  QTest::keyClick(w, Qt::Key_Backspace);  // and so does the UTF-8 line
  EXPECT_EQ(blocks(*view)[0], QString::fromUtf8("\xC3\xBC" "caf\xC3\xA9sxyz!\xC3\xA9\xC3\xBCt\xC3\xA9"));
  EXPECT_EQ(view->GetNumLines(), 1);
  // Shift+Ctrl+Home selects back to the start; Delete takes the selection.
  QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Delete);
  EXPECT_EQ(blocks(*view)[0], QString::fromUtf8("\xC3\xA9\xC3\xBCt\xC3\xA9"));
  view->SetText("caf\xE9s\r\nxyz!\r\n\xC3\xA9t\xC3\xA9");

  // A Latin-1 line whose edited bytes would read as UTF-8 is written as UTF-8 of what it
  // showed: "\xC3\xA9" kept as Latin-1 would show as another letter.
  view->SetText("\xC3\xA9\xFF\r\n");
  view->Flush();
  caretTo(w, 0, 3);
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(view->GetLine(0, 100), "\xC3\x83\xC2\xA9");
  EXPECT_EQ(blocks(*view)[0], QString::fromLatin1("\xC3\xA9"));
  view->SetText("caf\xE9s\r\nxyz!\r\n\xC3\xA9t\xC3\xA9");

  // Later batched text goes on after the user's edits.
  view->SetSelection(view->GetTextLength(), view->GetTextLength());
  view->Insert("\r\nmore");
  view->Flush();
  EXPECT_EQ(blocks(*view).back(), "more");
  EXPECT_EQ(view->GetText(), "caf\xE9s\r\nxyz!\r\n\xC3\xA9t\xC3\xA9\r\nmore");
}

struct UndoCase {
  const char* name;
  std::function<void(RecordingEdit&, QWidget*)> edit;
  std::string edited;
};

TEST_F(EditTest, UndoTakesBackTheUsersLastEditButNeverTheFetchedText) {
  const auto keys = [](std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> ks) {
    return [ks = std::move(ks)](RecordingEdit&, QWidget* w) {
      for (const auto& [key, mods] : ks) QTest::keyClick(w, key, mods);
    };
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const std::vector<UndoCase> cases = {
      {"a typed letter", [](RecordingEdit&, QWidget* w) { caretTo(w, 0, 8), QTest::keyClicks(w, "s"); },
       "documents\r\n"},
      {"a typed word whole", [](RecordingEdit&, QWidget* w) { caretTo(w, 0, 8), QTest::keyClicks(w, " one"); },
       "document one\r\n"},
      {"a run of Backspace",
       keys({{Qt::Key_End, none}, {Qt::Key_Backspace, none}, {Qt::Key_Backspace, none}}), "docume\r\n"},
      {"a run of Delete", keys({{Qt::Key_Delete, none}, {Qt::Key_Delete, none}, {Qt::Key_Delete, none}}),
       "ument\r\n"},
      {"Enter", [](RecordingEdit&, QWidget* w) { caretTo(w, 0, 3), QTest::keyClick(w, Qt::Key_Return); },
       "doc\r\nument\r\n"},
      {"Cut from the keyboard",
       keys({{Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_X, Qt::ControlModifier}}), "\r\n"},
      {"Cut from the menu command", [](RecordingEdit& v, QWidget*) { v.SetSelection(0, 3), v.Cut(); },
       "ument\r\n"},
      {"a paste over a selection",
       [](RecordingEdit&, QWidget* w) {
         QGuiApplication::clipboard()->setText("pasted");
         QTest::keyClick(w, Qt::Key_End, Qt::ShiftModifier);
         QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
       },
       "pasted\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert("document\r\n");
    view->Flush();
    QWidget* w = view->widget();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), "document\r\n") << "the fetched text stays";
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    c.edit(*view, w);
    EXPECT_EQ(view->GetText(), c.edited);
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), "document\r\n");
    EXPECT_EQ(blocks(*view), (std::vector<QString>{"document", ""}));
    // A second Ctrl+Z puts the edit back.
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), c.edited);
  }

  // Undo leaves the caret where the edit was, and selects what came back.
  auto view = makeView();
  view->Insert("document\r\n");
  QWidget* w = view->widget();
  w->setFocus();
  caretTo(w, 0, 8);
  QTest::keyClicks(w, "s");
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(selection(*view), std::make_pair(8, 8));
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(selection(*view), std::make_pair(8, 9));

  // Letters typed somewhere else are an edit of their own.
  caretTo(w, 0, 9);
  QTest::keyClicks(w, "ab");
  caretTo(w, 0, 0);
  QTest::keyClicks(w, "x");
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "documentsab\r\n");

  // Text the program puts in afterwards makes the old edit's places stale: no undo then.
  view->SetSelection(view->GetTextLength(), view->GetTextLength());
  view->Insert("more");
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "documentsab\r\nmore");
  QTest::keyClicks(w, "!");
  view->SetText("new text");
  QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "new text");
}

struct SearchCase {
  const char* name;
  int start;
  std::string needle;
  bool caseSensitive;
  int found;
};

TEST_F(EditTest, SearchFindsWithinLinesAndSelectsTheMatch) {
  auto view = makeView();
  // Positions: "Gopher one" 0-9, line end, "two gopher" 12-21, line end, "end" 24-26.
  view->Insert("Gopher one\r\ntwo gopher\r\nend");
  const std::vector<SearchCase> cases = {
      {"without case from the start", 0, "gopher", false, 0},
      {"with case", 0, "gopher", true, 16},
      {"from past the first match", 1, "gopher", false, 16},
      {"spanning a line end", 0, "one\r\ntwo", false, -1},
      {"across the line break", 0, "onetwo", false, -1},
      {"empty text", 0, "", false, -1},
      {"not there", 0, "xyz", false, -1},
      {"last line", 0, "END", false, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSelection(0, 0);
    EXPECT_EQ(view->Search(c.start, c.needle, c.caseSensitive), c.found);
    if (c.found >= 0) {
      int s = -1, e = -1;
      view->GetSelection(s, e);
      EXPECT_EQ(s, c.found);
      EXPECT_EQ(e, c.found + static_cast<int>(c.needle.size()));
    }
  }
  // -1 starts at the end of the selection: Find Next walks the matches.
  EXPECT_EQ(view->Search(0, "GOPHER", false), 0);
  EXPECT_EQ(view->Search(-1, "GOPHER", false), 16);
  EXPECT_EQ(view->Search(-1, "GOPHER", false), -1);
  int s = -1, e = -1;
  view->GetSelection(s, e);
  EXPECT_EQ(s, 16) << "a failed search leaves the selection";
}

TEST_F(EditTest, SearchPositionsCountBytesOfUtf8AndLatin1Lines) {
  RecordingEdit view;
  view.Insert("\xC3\xA9t\xC3\xA9 X\r\nd\xE9j\xE0 X");
  EXPECT_EQ(view.Search(0, "x", false), 6);
  EXPECT_EQ(view.Search(-1, "X", true), 14);
  EXPECT_EQ(view.Search(0, "\xC3\x89T", false), 0) << "letters beyond ASCII match without case";

  // A UTF-8 document often opens with a byte-order mark: it is one shown character for its
  // three bytes, so a match and its selection on the screen stay where the bytes say.
  auto shown = makeView();
  shown->Insert("\xEF\xBB\xBFhello world");
  shown->Flush();
  EXPECT_EQ(shown->Search(0, "world", true), 9);
  int s = -1, e = -1;
  shown->GetSelection(s, e);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(e, 14);
  EXPECT_EQ(shownSelection(*shown), "world");
}

TEST_F(EditTest, ClipboardCommandsActOnTheSelection) {
  auto view = makeView();
  view->Insert("one two\r\nthree\x1B");
  view->Flush();
  view->SetSelection(4, 7);
  view->Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "two");
  EXPECT_EQ(view->GetText(), "one two\r\nthree\x1B");

  view->SetSelection(3, 15);
  view->Cut();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(" two\nthree\x1B"));
  EXPECT_EQ(view->GetText(), "one");
  EXPECT_EQ(blocks(*view), (std::vector<QString>{"one"}));

  // Direction characters show as arrows, but the clipboard gets the document's own
  // characters, and a real arrow in the text stays an arrow.
  auto marked = makeView();
  const std::string bidi = "exe.\xE2\x80\xAEtxt \xE2\x86\x90 \xE2\x90\x9B\r\n\xE9t\xE9\x07";
  marked->Insert(bidi);
  marked->Flush();
  marked->SetSelection(0, static_cast<int>(bidi.size()));
  marked->Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QString::fromUtf8("exe.\xE2\x80\xAEtxt \xE2\x86\x90 \xE2\x90\x9B\n") +
                QString::fromLatin1("\xE9t\xE9\x07"));

  // So do the characters of no width, the direction marks and the C1 controls; what the
  // screen shows of a piece is what it shows of the whole line.
  auto hidden = makeView();
  const std::string zeroWidth = "a\xE2\x80\x8B" "b\xE2\x80\x8F" "c\xEF\xBB\xBF" "d\r\n\xE9\x85";
  hidden->Insert(zeroWidth);
  hidden->Flush();
  hidden->SetSelection(0, static_cast<int>(zeroWidth.size()));
  hidden->Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral(u"a\u200Bb\u200Fc\uFEFFd\n\u00E9\u0085"));
  EXPECT_EQ(shownSelection(*hidden), QStringLiteral(u"a\u2423b\u21BCc\u2423d\n\u00E9\uFFFD"));
  hidden->SetSelection(9, 13);  // from the U+FEFF inside the first line
  EXPECT_EQ(shownSelection(*hidden), QStringLiteral(u"\u2423d"));

  QGuiApplication::clipboard()->setText("A\nB\r\nC\rD");
  view->Paste();
  EXPECT_EQ(view->GetText(), "oneA\r\nB\r\nC\r\nD");
  view->Flush();
  EXPECT_EQ(blocks(*view).size(), 4u);
}

// Whichever way the user cuts, what goes out of the text is on the clipboard.
TEST_F(EditTest, EveryWayOfCuttingPutsTheTextOnTheClipboard) {
  const struct {
    const char* name;
    std::function<void(RecordingEdit&, QWidget*)> cut;
  } cases[] = {
      {"Ctrl+X", [](RecordingEdit&, QWidget* w) { QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier); }},
      {"Shift+Delete", [](RecordingEdit&, QWidget* w) { QTest::keyClick(w, Qt::Key_Delete, Qt::ShiftModifier); }},
      {"the context menu's Cut",
       [](RecordingEdit&, QWidget* w) {
         // The menu runs its own loop: its Cut is chosen by its letter once it is up.
         QTimer::singleShot(0, [] {
           if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_T);
         });
         QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
         QApplication::sendEvent(w, &menuKey);
       }},
      {"the Edit menu's command", [](RecordingEdit& v, QWidget*) { v.Cut(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert("one two\r\nthree");
    view->Flush();
    QWidget* w = view->widget();
    w->setFocus();
    view->SetSelection(4, 12);
    QGuiApplication::clipboard()->setText("left by someone else");
    c.cut(*view, w);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "two\nthr");
    EXPECT_EQ(view->GetText(), "one ee");
  }
}

TEST_F(EditTest, SetTextReplacesEverythingAndRespectsCapacity) {
  app().platform.editCapacity = 10;
  auto view = makeView();
  view->Insert("old");
  view->SetText("new\r\ntext");
  EXPECT_EQ(view->GetText(), "new\r\ntext");
  EXPECT_EQ(blocks(*view), (std::vector<QString>{"new", "text"}));
  view->SetText("much too long text");
  EXPECT_EQ(view->GetText(), "new\r\ntext");
  EXPECT_EQ(view->texts.size(), 1u);
}

// The point at which a character of the view is drawn, in the viewport's coordinates.
QPoint pointOf(const RecordingEdit& view, int offset) {
  QAccessibleTextInterface* t = view.textInterface();
  const QRect r = t->characterRect(offset);
  QWidget* viewport = view.widget()->viewport();
  return viewport->mapFromGlobal(r.center());
}

TEST_F(EditTest, MouseSelectsByDraggingAndWordsByDoubleClick) {
  auto view = makeView();
  // Offsets of the shown text: "alpha beta" 0-9, line end, "caf\xE9 gamma" 11-20.
  view->Insert("alpha beta\r\ncaf\xE9 gamma");
  view->Flush();
  QWidget* viewport = view->widget()->viewport();

  // Press on the "b" of beta, drag to the "g" of gamma, release: bytes 6 to 15.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pointOf(*view, 6));
  QMouseEvent move(QEvent::MouseMove, QPointF(pointOf(*view, 16)), QPointF(viewport->mapToGlobal(pointOf(*view, 16))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pointOf(*view, 16));
  // The drag ends inside "g" (its middle): the caret lands on one of its two edges.
  const auto [start, end] = selection(*view);
  EXPECT_EQ(start, 6);
  EXPECT_TRUE(end == 16 || end == 17) << end;
  EXPECT_EQ(shownSelection(*view).left(9), QString::fromLatin1("beta\ncaf\xE9"));

  // Shift+click extends the selection to where it is clicked.
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointOf(*view, 0) - QPoint(3, 0));
  EXPECT_EQ(selection(*view), std::make_pair(0, 6));

  // A double-click selects the word under the pointer, in bytes of its Latin-1 line.
  QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, pointOf(*view, 12));
  EXPECT_EQ(selection(*view), std::make_pair(12, 16));
  EXPECT_EQ(shownSelection(*view), QString::fromLatin1("caf\xE9"));
}

// The left edge of a character, where a click or a drop puts the caret before it.
QPoint edgeOf(const RecordingEdit& view, int offset) {
  const QRect r = view.textInterface()->characterRect(offset);
  return view.widget()->viewport()->mapFromGlobal(QPoint(r.left() + 1, r.center().y()));
}

// Drags text from another program over the view and drops it at point; whether it was taken.
bool dropText(RecordingEdit& view, const QPoint& point, QMimeData& data) {
  QWidget* viewport = view.widget()->viewport();
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

TEST_F(EditTest, TextDroppedOnTheViewGoesInWhereItIsDropped) {
  auto view = makeView();
  view->Insert("hello world\r\ncaf\xE9");
  view->Flush();
  QMimeData words;
  words.setText("big\nnew ");
  ASSERT_TRUE(dropText(*view, edgeOf(*view, 6), words));
  EXPECT_EQ(view->GetText(), "hello big\r\nnew world\r\ncaf\xE9") << "line breaks as a paste makes them";
  EXPECT_EQ(selection(*view), std::make_pair(15, 15));

  QMimeData image;
  image.setImageData(QImage(2, 2, QImage::Format_RGB32));
  EXPECT_FALSE(dropText(*view, edgeOf(*view, 0), image)) << "only text is taken";

  // A drop that does not fit is refused by the view, as a paste is.
  app().platform.editCapacity = static_cast<std::size_t>(view->GetTextLength()) + 2;
  QMimeData many;
  many.setText("three");
  dropText(*view, edgeOf(*view, 0), many);
  EXPECT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->GetText(), "hello big\r\nnew world\r\ncaf\xE9");

  // A click inside the selection, with no drag, puts the caret where it was clicked.
  view->SetSelection(0, 5);
  QTest::mouseClick(view->widget()->viewport(), Qt::LeftButton, Qt::NoModifier, edgeOf(*view, 2));
  EXPECT_EQ(selection(*view), std::make_pair(2, 2));
}

// Text the user brings in goes into a line in the line's encoding: Latin-1 while it fits,
// else the whole line in UTF-8, so the line shows what the user sees and Save as and Print
// write one encoding a line. Undo and redo give back exactly what was there.
struct PasteCase {
  const char* name;
  std::string text;
  std::function<void(RecordingEdit&)> edit;
  std::string edited;
  std::vector<QString> shown;
  std::string undone = {};  // after Ctrl+Z, when not the text before the edit
};

TEST_F(EditTest, TextBroughtIntoALineKeepsTheLineInOneEncoding) {
  const auto paste = [](int start, int end, QString text) {
    return [=](RecordingEdit& v) {
      QGuiApplication::clipboard()->setText(text);
      v.SetSelection(start, end);
      v.Paste();
    };
  };
  const QString uUmlaut = QStringLiteral(u"\u00FC");
  const std::vector<PasteCase> cases = {
      {"a letter that fits stays Latin-1", "caf\xE9", paste(4, 4, uUmlaut), "caf\xE9\xFC",
       {QStringLiteral(u"caf\u00E9\u00FC")}},
      {"the last letter cut and pasted back", "\xE9t\xE9",
       [](RecordingEdit& v) {
         v.SetSelection(2, 3);
         v.Cut();
         v.Paste();
       },
       "\xE9t\xE9", {QStringLiteral(u"\u00E9t\u00E9")}, "\xE9t"},
      {"a letter beyond Latin-1 makes the whole line UTF-8", "caf\xE9 ok\r\nnext",
       paste(4, 4, QStringLiteral(u"\u20AC")), "caf\xC3\xA9\xE2\x82\xAC ok\r\nnext",
       {QStringLiteral(u"caf\u00E9\u20AC ok"), "next"}},
      {"a UTF-8 line stays UTF-8", "\xC3\xA9t", paste(3, 3, uUmlaut), "\xC3\xA9t\xC3\xBC",
       {QStringLiteral(u"\u00E9t\u00FC")}},
      {"lines pasted into a Latin-1 line each show what was pasted", "caf\xE9",
       paste(3, 3, QStringLiteral(u"\u00FC\nx\u20AC")), "caf\xFC\r\nx\xE2\x82\xAC\xC3\xA9",
       {QStringLiteral(u"caf\u00FC"), QStringLiteral(u"x\u20AC\u00E9")}},
      {"Latin-1 text that would read as UTF-8 is written in UTF-8", "\xE9",
       paste(0, 1, QStringLiteral(u"\u00C3\u00A9")), "\xC3\x83\xC2\xA9",
       {QStringLiteral(u"\u00C3\u00A9")}},
      {"a dropped letter fits the line", "caf\xE9",
       [](RecordingEdit& v) {
         QMimeData letter;
         letter.setText(QStringLiteral(u"\u00FC"));
         ASSERT_TRUE(dropText(v, edgeOf(v, 1), letter));
       },
       "c\xFC" "af\xE9", {QStringLiteral(u"c\u00FCaf\u00E9")}},
      {"a cut line end joins a Latin-1 and a UTF-8 line in one encoding", "caf\xE9\r\n\xC3\xA9t",
       [](RecordingEdit& v) {
         v.SetSelection(4, 6);
         v.Cut();
       },
       "caf\xE9\xE9t", {QStringLiteral(u"caf\u00E9\u00E9t")}},
      {"a line written anew in UTF-8 keeps its own C1 control, not its mark", "x\x85y",
       paste(3, 3, QStringLiteral(u"\u20AC")), "x\xC2\x85y\xE2\x82\xAC",
       {QStringLiteral(u"x\uFFFDy\u20AC")}},
      {"a character of no width pasted stays one", "caf\xE9",
       paste(4, 4, QStringLiteral(u"\u200F\u0007")), "caf\xC3\xA9\xE2\x80\x8F\x07",
       {QStringLiteral(u"caf\u00E9\u21BC\u2407")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert(c.text);
    view->Flush();
    c.edit(*view);
    EXPECT_EQ(view->GetText(), c.edited);
    EXPECT_EQ(blocks(*view), c.shown);
    QWidget* w = view->widget();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), c.undone.empty() ? c.text : c.undone) << "undo";
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), c.edited) << "redo";
    EXPECT_EQ(blocks(*view), c.shown);
  }

  // The keyboard's paste and the middle button's go the same way.
  auto view = makeView();
  view->Insert("caf\xE9");
  view->Flush();
  QWidget* w = view->widget();
  w->setFocus();
  QGuiApplication::clipboard()->setText(uUmlaut);
  QTest::keyClick(w, Qt::Key_End);
  QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "caf\xE9\xFC");
  if (QGuiApplication::clipboard()->supportsSelection()) {
    QGuiApplication::clipboard()->setText(uUmlaut, QClipboard::Selection);
    QTest::mouseClick(view->widget()->viewport(), Qt::MiddleButton, Qt::NoModifier, edgeOf(*view, 0));
    EXPECT_EQ(view->GetText(), "\xFC" "caf\xE9\xFC");
  }
}

TEST_F(EditTest, PasteWithNothingToPasteLeavesTheViewAsItWas) {
  const struct {
    const char* name;
    std::function<void()> fill;
  } clipboards[] = {
      {"an empty clipboard", [] { QGuiApplication::clipboard()->clear(); }},
      {"a picture alone", [] { QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32)); }},
      {"an empty text", [] { QGuiApplication::clipboard()->setText(QString()); }},
  };
  for (const auto& c : clipboards) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert("one two");
    view->Flush();
    QWidget* w = view->widget();
    w->setFocus();
    QTest::keyClicks(w, "!");  // an edit of the user's, for Ctrl+Z to find afterwards
    view->SetSelection(4, 7);
    c.fill();
    view->Paste();
    EXPECT_EQ(view->GetText(), "one two!") << "Edit > Paste";
    EXPECT_EQ(selection(*view), std::make_pair(4, 7));
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), "one two!") << "Ctrl+V";
    EXPECT_EQ(selection(*view), std::make_pair(4, 7));
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->GetText(), "one two") << "the last edit is still the typed one";
  }
}

struct KeyCase {
  const char* name;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
  std::pair<int, int> selected;  // bytes
};

TEST_F(EditTest, KeyboardMovesAndSelectsInBytes) {
  auto view = makeView();
  // Bytes: "\xC3\xA9t\xC3\xA9 two" 0-8, line end, "d\xE9j\xE0" 11-14, line end, "x" 17.
  view->Insert("\xC3\xA9t\xC3\xA9 two\r\nd\xE9j\xE0\r\nx");
  view->Flush();
  QWidget* w = view->widget();
  w->setFocus();
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const std::vector<KeyCase> cases = {
      {"right over a UTF-8 letter", {{Qt::Key_Right, none}}, {2, 2}},
      {"shift+right selects a letter", {{Qt::Key_Right, shift}}, {0, 2}},
      {"end of line", {{Qt::Key_End, none}}, {9, 9}},
      {"right crosses the line end whole", {{Qt::Key_End, none}, {Qt::Key_Right, none}}, {11, 11}},
      {"left crosses it back", {{Qt::Key_Down, none}, {Qt::Key_Home, none}, {Qt::Key_Left, none}}, {9, 9}},
      {"down keeps the column", {{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Down, none}}, {13, 13}},
      {"shift+down selects to the next line", {{Qt::Key_Down, shift}}, {0, 11}},
      {"ctrl+right goes by words", {{Qt::Key_Right, ctrl}}, {6, 6}},
      {"shift+ctrl+end selects to the end", {{Qt::Key_End, shift | ctrl}}, {0, 18}},
      {"ctrl+a selects everything", {{Qt::Key_End, none}, {Qt::Key_A, ctrl}}, {0, 18}},
      {"down past the last line goes to the end", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}}, {18, 18}},
      {"left collapses a selection to its start", {{Qt::Key_End, shift}, {Qt::Key_Left, none}}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    for (const auto& [key, mods] : c.keys) QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
    EXPECT_EQ(selection(*view), c.selected);
  }

  // The keyboard's clipboard keys act on that selection.
  QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9 two\n"));
  QGuiApplication::clipboard()->setText("left by someone else");
  QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xC3\xA9t\xC3\xA9 two\n"))
      << "Ctrl+X puts what it takes on the clipboard";
  EXPECT_EQ(view->GetText(), "d\xE9j\xE0\r\nx");
  QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view->GetText(), "d\xE9j\xE0\r\nx\xC3\xA9t\xC3\xA9 two\r\n");
}

TEST_F(EditTest, KeysAndWheelScrollALongDocument) {
  auto view = makeView();
  for (int i = 0; i < 1000; ++i) view->Insert("line " + std::to_string(i) + "\r\n");
  view->SetSelection(0, 0);  // as the fetch leaves a document: at its beginning
  QScrollBar* bar = view->widget()->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  QAbstractScrollArea* w = view->widget();
  w->setFocus();

  QTest::keyClick(w, Qt::Key_PageDown);
  const int page = bar->pageStep();
  EXPECT_GT(page, 5);
  EXPECT_EQ(bar->value(), page);
  EXPECT_EQ(view->GetLine(page, 100), "line " + std::to_string(page));
  EXPECT_EQ(selection(*view).first, static_cast<int>(view->GetText().find("line " + std::to_string(page) + "\r")));

  QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  // The last line is drawn inside the view.
  const QRect shown = view->widget()->viewport()->rect();
  const int last = view->textInterface()->characterCount() - 1;
  EXPECT_TRUE(shown.contains(pointOf(*view, last)));

  // The wheel scrolls without moving the caret.
  const int caret = selection(*view).first;
  QWheelEvent wheel(QPointF(20, 20), QPointF(w->viewport()->mapToGlobal(QPoint(20, 20))), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w->viewport(), &wheel);
  EXPECT_EQ(bar->value(), bar->maximum() - QApplication::wheelScrollLines());
  EXPECT_EQ(selection(*view).first, caret);
}

TEST_F(EditTest, ScreenReadersReadTextCaretAndSelectionAndCanEdit) {
  auto view = makeView();
  // Shown: "caf\xE9 au lait" 0-11, "\n" 12, "\xF0\x9F\x90\x87 two" 13-18 (the rabbit is two units).
  view->Insert("caf\xC3\xA9 au lait\r\n\xF0\x9F\x90\x87 two");
  view->Flush();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view->HWindow());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().multiLine);
  EXPECT_TRUE(a->state().editable);
  QAccessibleTextInterface* t = a->textInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), 19);
  EXPECT_EQ(t->text(13, 19), QString::fromUtf8("\xF0\x9F\x90\x87 two"));

  view->SetSelection(3, 5);  // the two bytes of the e-acute
  EXPECT_EQ(t->cursorPosition(), 4);
  EXPECT_EQ(t->selectionCount(), 1);
  int s = -1, e = -1;
  t->selection(0, &s, &e);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 4);

  // A screen reader reads by lines.
  int ls = -1, le = -1;
  EXPECT_EQ(t->textAtOffset(15, QAccessible::LineBoundary, &ls, &le), QString::fromUtf8("\xF0\x9F\x90\x87 two"));
  EXPECT_EQ(ls, 13);
  EXPECT_EQ(le, 19);
  EXPECT_EQ(t->textAtOffset(2, QAccessible::LineBoundary, &ls, &le), QString::fromUtf8("caf\xC3\xA9 au lait\n"));

  // It can move the caret and the selection, and edit, in its own offsets.
  t->setSelection(0, 13, 15);
  EXPECT_EQ(selection(*view), std::make_pair(15, 19));
  t->setCursorPosition(12);
  EXPECT_EQ(selection(*view), std::make_pair(13, 13));
  a->editableTextInterface()->insertText(16, QStringLiteral("X"));
  EXPECT_EQ(view->GetLine(1, 100), "\xF0\x9F\x90\x87 X" "two");
  a->editableTextInterface()->deleteText(0, 5);
  EXPECT_EQ(view->GetLine(0, 100), "au lait");
}

// What a screen reader is told of text changes, while it listens.
struct TextChange {
  QAccessible::Event type;
  int position;
  QString inserted;
  bool operator==(const TextChange&) const = default;
};
void PrintTo(const TextChange& c, std::ostream* os) {
  *os << "{" << c.type << ", " << c.position << ", \"" << c.inserted.toStdString() << "\"}";
}

class ScreenReaderListening {
 public:
  ScreenReaderListening() : wasActive_(QAccessible::isActive()) {
    changes().clear();
    previous_ = QAccessible::installUpdateHandler(&record);
    QAccessible::setActive(true);
  }
  ~ScreenReaderListening() {
    QAccessible::installUpdateHandler(previous_);
    QAccessible::setActive(wasActive_);
  }
  static std::vector<TextChange>& changes() {
    static std::vector<TextChange> c;
    return c;
  }

 private:
  static void record(QAccessibleEvent* e) {
    if (e->type() == QAccessible::TextInserted) {
      auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
      changes().push_back({e->type(), i->changePosition(), i->textInserted()});
    } else if (e->type() == QAccessible::TextRemoved) {
      changes().push_back({e->type(), static_cast<QAccessibleTextRemoveEvent*>(e)->changePosition(), {}});
    } else if (e->type() == QAccessible::TextUpdated) {
      auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
      changes().push_back({e->type(), u->changePosition(), u->textInserted()});
    }
  }
  bool wasActive_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(EditTest, ScreenReadersHearOfAStreamingDocumentWhenItIsShownAndOfEditsAtOnce) {
  ScreenReaderListening reader;
  // Only a platform with an accessibility bridge turns it on: the desktop tests run this case
  // on a real display with the bus a screen reader uses.
  if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "no accessibility offscreen";
  // The bridge turns itself on once it has reached the accessibility bus.
  QElapsedTimer waited;
  waited.start();
  while (!QAccessible::isActive() && waited.elapsed() < 10000) QTest::qWait(20);
  ASSERT_TRUE(QAccessible::isActive()) << "on " << QGuiApplication::platformName().toStdString();
  auto& heard = ScreenReaderListening::changes();
  auto view = makeView();
  // A document as the fetch puts it out, piece by piece: told once, when it is shown.
  for (const char* piece : {"caf\xE9", "\r\n", "line two", "\r\n"}) view->Insert(piece);
  EXPECT_TRUE(heard.empty());
  view->Flush();
  EXPECT_EQ(heard, (std::vector<TextChange>{
                       {QAccessible::TextInserted, 0, QString::fromLatin1("caf\xE9\nline two\n")}}));
  heard.clear();
  view->Flush();
  EXPECT_TRUE(heard.empty()) << "nothing new, nothing told";

  // More text, then the user types: the text before the edit is told first, in order.
  view->Insert("more");
  QWidget* w = view->widget();
  w->setFocus();
  QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(w, "!");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (TextChange{QAccessible::TextInserted, 14, "more"}));
  EXPECT_EQ(heard[1], (TextChange{QAccessible::TextUpdated, 14, "more!"}));
  EXPECT_EQ(view->textInterface()->text(14, 19), "more!");
}

TEST_F(EditTest, FullAtTheDefaultCapacityAskingWhereThePieceWouldPassIt) {
  ASSERT_EQ(app().platform.editCapacity, 8u * 1024u * 1024u);
  auto view = makeView();
  const std::string line(70, 'x');
  std::size_t length = 0;
  // A document as the fetch puts it out: each line's text, then CR LF.
  for (bool text = true; view->texts.empty(); text = !text) {
    const std::string piece = text ? line : std::string("\r\n");
    view->Insert(piece);
    if (view->texts.empty()) length += piece.size();
  }
  EXPECT_EQ(static_cast<std::size_t>(view->GetTextLength()), length);
  EXPECT_LE(length, 8u * 1024u * 1024u);
  EXPECT_GT(length + 70, 8u * 1024u * 1024u) << "the piece that did not fit would have passed it";
  EXPECT_EQ(view->texts.front().size(), length) << "the question sees the whole text that fitted";
}

}  // namespace
