// The text view: its byte model, batching, capacity, decoding, selection in byte positions,
// user edits, search and the clipboard, on the real QPlainTextEdit (offscreen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/Edit.h"

namespace {

// A view that records its out-of-space notifications and what it held at each.
class RecordingEdit : public TEdit {
 public:
  RecordingEdit() : TEdit(nullptr, 152, "", 0, 0, 608, 373, 0, true) {}
  void ENErrSpace() override {
    texts.push_back(GetText());
    QPlainTextEdit* w = widget();
    shown.push_back(w != nullptr ? w->toPlainText() : QString());
  }
  QPlainTextEdit* widget() const { return qobject_cast<QPlainTextEdit*>(HWindow()); }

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

  static std::vector<QString> blocks(QPlainTextEdit* w) {
    std::vector<QString> out;
    for (QTextBlock b = w->document()->begin(); b.isValid(); b = b.next()) out.push_back(b.text());
    return out;
  }

  // Select [from, to) in the widget, in its own character positions, as a user would.
  static void selectInWidget(QPlainTextEdit* w, int from, int to) {
    QTextCursor c(w->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    w->setTextCursor(c);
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
  // Nothing was handed to the widget piece by piece.
  EXPECT_LT(view->widget()->document()->blockCount(), 501);

  view->Flush();
  EXPECT_EQ(view->widget()->document()->blockCount(), 501);
  EXPECT_EQ(blocks(view->widget())[499], "line 499");
  EXPECT_EQ(view->widget()->textCursor().position(),
            view->widget()->document()->characterCount() - 1)
      << "the caret follows the text to its end";

  // Batched text also reaches the widget whenever the event loop runs, and when a waiting
  // socket call lets the screen repaint.
  view->Insert("tail");
  QCoreApplication::processEvents();
  EXPECT_EQ(blocks(view->widget()).back(), "tail");
  view->Insert("\r\nwhile waiting");
  blockingHookStep();
  EXPECT_EQ(blocks(view->widget()).back(), "while waiting");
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
  EXPECT_EQ(blocks(view->widget()),
            (std::vector<QString>{QString::fromLatin1("caf\xE9"), "second", "third"}));
}

struct CapacityCase {
  const char* name;
  std::size_t capacity;
  std::vector<std::string> pieces;
  std::string text;                   // what the view holds afterwards
  std::vector<std::string> atSignal;  // the view's text at each out-of-space signal
};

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
      {"encoded surrogate", "\xED\xA0\x80", QString::fromLatin1("\xED\xA0\x80")},
      {"truncated sequence", "ab\xE2\x82", QString::fromLatin1("ab\xE2\x82")},
      {"byte-order mark kept", "\xEF\xBB\xBFtext", QString::fromUtf8("\xEF\xBB\xBFtext").prepend(QChar(0xFEFF))},
      {"control bytes as pictures", "a\x1B[0m\rb\tc",
       QString::fromUtf8("a\xE2\x90\x9B[0m\xE2\x90\x8D"
                         "b\tc")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = makeView();
    view->Insert(c.raw);
    view->Insert("\r\n");
    view->Insert("next");
    view->Flush();
    EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{c.shown, "next"}));
    EXPECT_EQ(view->GetLine(0, 1000), c.raw) << "the model keeps the bytes";
  }
}

TEST_F(EditTest, LineDecodedWholeWhenItArrivesAcrossFlushes) {
  auto view = makeView();
  view->Insert("caf\xC3");
  view->Flush();
  view->Insert("\xA9");
  view->Flush();
  EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{QString::fromUtf8("caf\xC3\xA9")}));
  view->Insert("\xE9");  // now the line is not UTF-8 any more
  view->Flush();
  EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{QString::fromLatin1("caf\xC3\xA9\xE9")}));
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
      {"across a line end", 5, 8, QString("\u2029a")},
      {"Latin-1 byte", 13, 14, QString::fromLatin1("\xE9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetSelection(c.start, c.end);
    EXPECT_EQ(view->widget()->textCursor().selectedText(), c.selected);
    int s = -1, e = -1;
    view->GetSelection(s, e);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(e, c.end);
  }

  // A selection the user makes in the widget comes back in bytes.
  selectInWidget(view->widget(), 4, 7);  // "abc": "été" is 5 bytes and its line end 2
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
  EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{"HELLO", "there world", "second"}));
  int s = -1, e = -1;
  view->GetSelection(s, e);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(e, 12);
}

TEST_F(EditTest, UserEditsReachTheModelAndKeepUntouchedBytes) {
  auto view = makeView();
  view->Insert("caf\xE9\r\nxyz\r\n\xC3\xA9t\xC3\xA9");
  view->Flush();
  QPlainTextEdit* w = view->widget();
  w->setFocus();

  selectInWidget(w, 8, 8);  // end of "xyz"
  QTest::keyClicks(w, "!");
  EXPECT_EQ(view->GetText(), "caf\xE9\r\nxyz!\r\n\xC3\xA9t\xC3\xA9");

  selectInWidget(w, 4, 4);  // end of the Latin-1 line: it stays Latin-1
  QTest::keyClicks(w, "s");
  EXPECT_EQ(view->GetLine(0, 100), "caf\xE9s");

  selectInWidget(w, 2, 2);
  QTest::keyClick(w, Qt::Key_Return);
  EXPECT_EQ(view->GetNumLines(), 4);
  EXPECT_EQ(view->GetLine(0, 100), "ca");
  EXPECT_EQ(view->GetLine(1, 100), "f\xE9s");
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(view->GetLine(0, 100), "caf\xE9s");
  EXPECT_EQ(view->GetNumLines(), 3);

  // Shift+Enter ends the line too (Qt alone would put a break inside the line).
  selectInWidget(w, 7, 7);  // after "x" of "xyz!"
  QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(view->GetNumLines(), 4);
  EXPECT_EQ(view->GetLine(1, 100), "x");
  EXPECT_EQ(view->GetLine(2, 100), "yz!");
  QTest::keyClick(w, Qt::Key_Backspace);
  EXPECT_EQ(view->GetLine(1, 100), "xyz!");
  EXPECT_EQ(view->GetNumLines(), 3);
  EXPECT_EQ(view->GetLine(2, 100), "\xC3\xA9t\xC3\xA9");

  // Later batched text goes on after the user's edits.
  view->SetSelection(view->GetTextLength(), view->GetTextLength());
  view->Insert("\r\nmore");
  view->Flush();
  EXPECT_EQ(blocks(w).back(), "more");
  EXPECT_EQ(view->GetText(), "caf\xE9s\r\nxyz!\r\n\xC3\xA9t\xC3\xA9\r\nmore");
}

TEST_F(EditTest, UndoNeverTakesBackTheFetchedText) {
  auto view = makeView();
  view->Insert("document\r\n");
  view->Flush();
  view->widget()->undo();
  EXPECT_EQ(view->GetText(), "document\r\n");
  EXPECT_EQ(view->widget()->toPlainText(), "document\n");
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
  EXPECT_EQ(shown->widget()->textCursor().selectedText(), "world");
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
  EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{"one"}));

  QGuiApplication::clipboard()->setText("A\nB\r\nC\rD");
  view->Paste();
  EXPECT_EQ(view->GetText(), "oneA\r\nB\r\nC\r\nD");
  view->Flush();
  EXPECT_EQ(view->widget()->document()->blockCount(), 4);
}

TEST_F(EditTest, SetTextReplacesEverythingAndRespectsCapacity) {
  app().platform.editCapacity = 10;
  auto view = makeView();
  view->Insert("old");
  view->SetText("new\r\ntext");
  EXPECT_EQ(view->GetText(), "new\r\ntext");
  EXPECT_EQ(blocks(view->widget()), (std::vector<QString>{"new", "text"}));
  view->SetText("much too long text");
  EXPECT_EQ(view->GetText(), "new\r\ntext");
  EXPECT_EQ(view->texts.size(), 1u);
}

}  // namespace
