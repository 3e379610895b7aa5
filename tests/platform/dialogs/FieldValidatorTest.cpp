// The rule every one-line input field follows, on a real QLineEdit: pastes and typing as the
// user makes them.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

#include "platform/dialogs/FieldValidator.h"

namespace {

// Puts a FieldValidator on a bare QLineEdit and drives it with key events and the clipboard, then
// compares two views of the result. text() is what the field displays, in UTF-8; the validator's
// bytes() is what a caller would get back. The two differ when hidden characters are displayed as
// marks, or when Latin-1 text has not been edited yet. Tests build the field with a byte limit and
// some starting text, edit it, and read both views.
struct Field {
  // With fit false the starting text is shown whole even when it is over the limit; with fit true
  // it is first cut to the limit.
  Field(std::size_t limit, FieldTabs tabs, const std::string& shown = "", bool fit = false)
      : validator(new FieldValidator(limit, tabs, &edit)) {
    validator->show(shown, fit);
    // Moves the cursor to the end without selecting, so pastes and typing add to the text unless a
    // test moves the cursor.
    edit.end(false);
  }
  // Goes through the application's clipboard and the paste shortcut, so the text takes the same
  // way in as a user's paste. The previous clipboard content is replaced.
  void paste(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  }
  void type(const std::string& text) {
    // Walks over UTF-16 units, so a character made of two units would arrive as two separate
    // events. The tests type only characters of one unit and paste the four-byte ones.
    for (const QChar ch : QString::fromStdString(text)) {
      // ASCII has key codes of its own; other letters are sent as an event that carries their
      // text.
      if (ch.unicode() < 0x80) QTest::keyClick(&edit, ch.toLatin1());
      else QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
  }
  std::string text() const { return edit.text().toStdString(); }

  // Declared before the validator because members are built in this order and the validator is
  // given a pointer to the edit. As its parent, the edit also deletes the validator.
  QLineEdit edit;
  FieldValidator* validator;  // a child of edit
};

const std::string e2 = "\xc3\xa9";      // é, two bytes
const std::string euro = "\xe2\x82\xac";  // €, three bytes
const std::string clef = "\xf0\x9d\x84\x9e";  // a musical G clef, four bytes (two UTF-16 units)

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FieldValidator, PastedTextEndsAtItsFirstLineEndAndFitsTheField) {
  struct Case {
    const char* name;
    std::size_t limit;
    FieldTabs tabs;
    std::string before;  // in the field, cursor at its end unless moved
    int cursor;          // -1: at the end
    std::string pasted;
    std::string after;
  };
  // Only the free bytes count, wherever the cursor is: "ab" with a limit of 4 takes two bytes of
  // "XYZ" at position 1 and becomes "aXYb". A character is taken whole or not at all: after "a",
  // one four-byte clef makes 5 bytes, and a second would make 9 against a limit of 8.
  const Case cases[] = {
      {"CR LF ends the paste", 259, FieldTabs::Keep, "", -1, "alpha\tbeta\r\ngamma", "alpha\tbeta"},
      {"search words: the TAB becomes a blank", 259, FieldTabs::AsBlanks, "", -1,
       "alpha\tbeta\r\ngamma", "alpha beta"},
      {"LF alone", 259, FieldTabs::Keep, "", -1, "one\ntwo\n", "one"},
      {"CR alone", 259, FieldTabs::Keep, "", -1, "one\rtwo", "one"},
      {"a paste that starts with a line end adds nothing", 259, FieldTabs::Keep, "kept", -1,
       "\r\nlost", "kept"},
      {"text after the insertion point stays", 259, FieldTabs::Keep, "ab", 1, "X\nY", "aXb"},
      {"blanks kept as pasted", 259, FieldTabs::AsBlanks, "", -1, "  two  ", "  two  "},
      {"too long: cut to the bytes that fit", 5, FieldTabs::Keep, "12", -1, "34567", "12345"},
      {"too long: cut on a character boundary", 5, FieldTabs::Keep, "", -1, e2 + e2 + e2,
       e2 + e2},
      {"three-byte letters", 7, FieldTabs::Keep, "a", -1, euro + euro + euro, "a" + euro + euro},
      {"four-byte characters", 8, FieldTabs::Keep, "a", -1, clef + clef + clef, "a" + clef},
      {"a four-byte character that just fits", 4, FieldTabs::Keep, "", -1, clef + "x", clef},
      {"a full field takes nothing", 3, FieldTabs::Keep, "abc", -1, "d", "abc"},
      {"cut inside, text after the cursor kept", 4, FieldTabs::Keep, "ab", 1, "XYZ", "aXYb"},
  };
  for (const Case& c : cases) {
    Field f(c.limit, c.tabs, c.before);
    // Must follow the constructor, which has put the cursor at the end.
    if (c.cursor >= 0) f.edit.setCursorPosition(c.cursor);
    f.paste(c.pasted);
    EXPECT_EQ(f.text(), c.after) << c.name;
    // These texts hold no hidden characters, so both views have to agree.
    EXPECT_EQ(f.validator->bytes(), c.after) << c.name;
  }
}

TEST(FieldValidator, TypingStopsWhereTheBytesFillTheField) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::string typed;
    std::string after;
  };
  // 37 letters of two bytes make 74, and the 75th byte cannot hold half of the next letter.
  const Case cases[] = {
      {"ASCII", 4, "12345", "1234"},
      {"two-byte letters", 75, repeat(e2, 60), repeat(e2, 37)},
      {"a letter that no longer fits is refused, a shorter one still fits", 3, "a" + e2 + e2 + "b",
       "a" + e2},
  };
  for (const Case& c : cases) {
    Field f(c.limit, FieldTabs::Keep);
    f.type(c.typed);
    EXPECT_EQ(f.text(), c.after) << c.name;
  }
}

TEST(FieldValidator, LongerTextFromTheProgramMayBeShortenedButNotLengthened) {
  Field f(4, FieldTabs::Keep, "123456789");
  EXPECT_EQ(f.text(), "123456789");
  f.type("0");
  EXPECT_EQ(f.text(), "123456789");
  // Eight bytes are still over the limit of 4, yet deleting is allowed because it makes the text
  // shorter. The paste that follows would lengthen it and adds nothing.
  QTest::keyClick(&f.edit, Qt::Key_Backspace);
  EXPECT_EQ(f.text(), "12345678");
  f.paste("xy");
  EXPECT_EQ(f.text(), "12345678");
  // bytes() does not cut to the limit, so a long text comes back at its full length.
  EXPECT_EQ(f.validator->bytes(), "12345678");
}

TEST(FieldValidator, ShownTextGivesBackItsOwnBytesUntilEdited) {
  // The byte E9 alone is not valid UTF-8 and is therefore read as a Latin-1 letter.
  Field f(255, FieldTabs::Keep, "caf\xe9");  // Latin-1
  EXPECT_EQ(f.text(), "caf\xc3\xa9");
  EXPECT_EQ(f.validator->bytes(), "caf\xe9");
  // One edit switches the whole text to UTF-8, including the letter that was not touched.
  f.type("!");
  EXPECT_EQ(f.validator->bytes(), "caf\xc3\xa9!");
}

// Server text in a field shows its control and direction characters as marks; what the user
// leaves of it gives back the characters themselves, edited or not.
TEST(FieldValidator, HiddenCharactersShowAsMarksAndComeBackAsThemselves) {
  const std::string rlo = "\xe2\x80\xae";
  struct Case {
    const char* name;
    std::string shown;
    std::function<void(Field&)> edit;
    std::string field;  // what the field shows afterwards, in UTF-8
    std::string bytes;
  };
  // Deleting a mark removes its character as well: two backspaces on "a", override, "b" leave just
  // "a" in both views. The byte 85 comes back as C2 85 after an edit, because the text is then
  // UTF-8.
  const Case cases[] = {
      {"left alone", "report" + rlo + "txt.exe", [](Field&) {}, "report\xe2\x87\x90txt.exe",
       "report" + rlo + "txt.exe"},
      {"typed after", "report" + rlo + "txt.exe", [](Field& f) { f.type("!"); },
       "report\xe2\x87\x90txt.exe!", "report" + rlo + "txt.exe!"},
      {"typed before", "a" + rlo + "b",
       [](Field& f) {
         // Typing in front moves the mark one place to the right, and bytes() must still put the
         // hidden character back in the right spot.
         f.edit.home(false);
         f.type("x");
       },
       "xa\xe2\x87\x90" "b", "xa" + rlo + "b"},
      {"the mark deleted takes its character", "a" + rlo + "b",
       [](Field& f) { QTest::keyClick(&f.edit, Qt::Key_Backspace), QTest::keyClick(&f.edit, Qt::Key_Backspace); },
       "a", "a"},
      {"a C1 control of a Latin-1 name, edited", "caf\xe9\x85", [](Field& f) { f.type("!"); },
       "caf\xc3\xa9\xef\xbf\xbd!", "caf\xc3\xa9\xc2\x85!"},
      {"a control character", "a\x1b" "b", [](Field& f) { f.type("c"); }, "a\xe2\x90\x9b" "bc",
       "a\x1b" "bc"},
      {"a TAB stays a TAB", "a\tb", [](Field&) {}, "a\tb", "a\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(255, FieldTabs::Keep, c.shown);
    c.edit(f);
    EXPECT_EQ(f.text(), c.field);
    EXPECT_EQ(f.validator->bytes(), c.bytes);
  }
}

// The limit counts the bytes the field holds, as they are sent or stored: a mark shown for a
// hidden character counts as that character, not as the three bytes of the mark.
TEST(FieldValidator, TheLimitCountsTheCharactersHeldNotTheirMarks) {
  const std::string rlo = "\xe2\x80\xae";   // right-to-left override, three bytes
  const std::string alm = "\xd8\x9c";        // Arabic letter mark, two bytes
  // Makes an edit step that types the given text, captured by value because the step runs later,
  // from the loop.
  const auto typed = [](const std::string& text) { return [text](Field& f) { f.type(text); }; };
  struct Case {
    const char* name;
    std::size_t limit;
    std::string shown;
    bool fit;  // shown as a proposal made to fit, or whole as the program's own text
    std::function<void(Field&)> edit;
    std::string field;  // what the field shows afterwards, in UTF-8
    std::string bytes;
  };
  // The Latin-1 case counts the UTF-8 form: three letters, then two bytes each for E9 and 85, make
  // 7; "!" makes 8 and "x" is refused. In the fitted case, four one-byte characters fill the limit
  // of 4, although the marks make the displayed text 8 bytes long.
  const Case cases[] = {
      {"ASCII up to the limit", 4, "ab", true, typed("cd"), "abcd", "abcd"},
      {"ASCII one over", 4, "ab", true, typed("cde"), "abcd", "abcd"},
      {"two-byte letters up to the limit", 5, e2, true, typed(e2 + "a"), e2 + e2 + "a",
       e2 + e2 + "a"},
      {"two-byte letters, one over", 5, e2, true, typed(e2 + e2), e2 + e2, e2 + e2},
      {"a control character counts its one byte", 4, "a\x1b", true, typed("bc"),
       "a\xe2\x90\x9b" "bc", "a\x1b" "bc"},
      {"a control character, one over", 4, "a\x1b", true, typed("bcd"), "a\xe2\x90\x9b" "bc",
       "a\x1b" "bc"},
      {"a two-byte direction mark shown as a three-byte mark", 3, alm, true, typed("ab"),
       "\xe2\x86\xbd" "a", alm + "a"},
      {"a direction override, as long as its mark", 5, "a" + rlo, true, typed("xy"),
       "a\xe2\x87\x90" "x", "a" + rlo + "x"},
      {"a C1 control of a Latin-1 name counts as it is sent once edited", 8, "caf\xe9\x85", true,
       typed("!x"), "caf\xc3\xa9\xef\xbf\xbd!", "caf\xc3\xa9\xc2\x85!"},
      {"a proposal of control characters made to fit is full", 4, "ab\x01\x02" "cd", true,
       typed("x"), "ab\xe2\x90\x81\xe2\x90\x82", "ab\x01\x02"},
      {"a paste beside marks is cut where the bytes held fill the field", 5, "\x01\x02", true,
       [](Field& f) { f.paste("abcdef"); }, "\xe2\x90\x81\xe2\x90\x82" "abc", "\x01\x02" "abc"},
      {"a longer text of the program's is not lengthened through its marks", 2, "\x01\x01\x01",
       false,
       [](Field& f) {
         // Selects the last of three characters, so the paste replaces it. Only "a" goes in: the
         // text held three bytes before and holds three after, which is over the limit of 2 but no
         // longer than it was.
         QTest::keyClick(&f.edit, Qt::Key_Left, Qt::ShiftModifier);
         f.paste("abc");
       },
       "\xe2\x90\x81\xe2\x90\x81" "a", "\x01\x01" "a"},
      {"and may still be shortened", 2, "\x01\x01\x01", false,
       [](Field& f) { QTest::keyClick(&f.edit, Qt::Key_Backspace); },
       "\xe2\x90\x81\xe2\x90\x81", "\x01\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(c.limit, FieldTabs::Keep, c.shown, c.fit);
    c.edit(f);
    EXPECT_EQ(f.text(), c.field);
    EXPECT_EQ(f.validator->bytes(), c.bytes);
  }
}

TEST(FieldValidator, ProposalsAreMadeToFitBeforeTheyAreShown) {
  struct Case {
    const char* name;
    std::string proposed;
    std::size_t limit;
    FieldTabs tabs;
    std::string fitted;
  };
  // "ab" and two Latin-1 letters are four bytes as given but six in UTF-8, over the limit of 5, so
  // one letter goes. Each line-end character becomes its own blank, so CR LF leaves two.
  const Case cases[] = {
      {"fits as it is", "Campus News", 75, FieldTabs::Keep, "Campus News"},
      {"two-byte letters cut on a boundary", repeat(e2, 60), 75, FieldTabs::Keep, repeat(e2, 37)},
      {"ASCII cut at the limit", std::string(90, 'x'), 75, FieldTabs::Keep, std::string(75, 'x')},
      {"Latin-1 cut so its UTF-8 form fits too", "ab\xe9\xe9", 5, FieldTabs::Keep, "ab\xe9"},
      {"line ends become blanks", "a\rb\r\nc", 75, FieldTabs::Keep, "a b  c"},
      {"TAB kept", "a\tb", 75, FieldTabs::Keep, "a\tb"},
      {"TAB as a blank", "a\tb", 75, FieldTabs::AsBlanks, "a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitToField(c.proposed, c.limit, c.tabs), c.fitted) << c.name;
    // Showing a proposal with fit true has to give the same bytes as calling fitToField directly.
    Field f(c.limit, c.tabs, c.proposed, true);
    EXPECT_EQ(f.validator->bytes(), c.fitted) << c.name << ": shown and given back alike";
  }
}

}  // namespace
