// The text view's model without a widget: its lines, how a line shows and goes back to
// bytes, typing with undo, and what an observer hears of each change.

#include <gtest/gtest.h>

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/EditModel.h"
#include "platform/controls/LineCoding.h"
#include "platform/controls/LineText.h"
#include "platform/windows/PlatformState.h"

namespace {

using textview::EditModel;
using textview::LineText;

std::vector<std::string> linesOf(const LineText& t) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < t.lineCount(); ++i) out.emplace_back(t.line(i));
  return out;
}

TEST(LineText, ReplacingKeepsTheLineIndexAndTheWidestLine) {
  const struct {
    const char* name;
    std::string text;
    std::size_t start, end;
    std::string by;
    std::vector<std::string> lines;
    std::vector<std::size_t> starts;
    std::size_t widest;  // the widest line's columns, a TAB counting eight
  } cases[] = {
      {"append at the end", "ab\r\ncd", 6, 6, "ef\r\ng", {"ab", "cdef", "g"}, {0, 4, 10}, 4},
      {"insert a line end in the middle", "abcd", 2, 2, "\r\n", {"ab", "cd"}, {0, 4}, 4},
      {"join two lines", "ab\r\ncd\r\nef", 2, 4, "", {"abcd", "ef"}, {0, 6}, 4},
      {"replace across three lines", "a\r\nb\r\nc\r\nd", 1, 6, "X", {"aXc", "d"}, {0, 5}, 3},
      {"delete the first line whole", "ab\r\ncd", 0, 4, "", {"cd"}, {0}, 2},
      {"empty text grows", "", 0, 0, "x\r\n", {"x", ""}, {0, 3}, 1},
      {"lines after the change move", "a\r\nb\r\nc", 0, 1, "long", {"long", "b", "c"}, {0, 6, 9}, 4},
      {"a TAB is a whole stop", "a", 1, 1, "\tb", {"a\tb"}, {0}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineText t;
    t.assign(c.text);
    t.replace(c.start, c.end, c.by);
    EXPECT_EQ(linesOf(t), c.lines);
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < t.lineCount(); ++i) starts.push_back(t.lineStart(i));
    EXPECT_EQ(starts, c.starts);
    // The horizontal scroll range may be generous, never short of a line.
    EXPECT_GE(t.widest(), c.widest);
    EXPECT_LE(t.widest(), c.widest + 2);
    // Every position finds its own line, a position inside a line end its line's end.
    for (std::size_t pos = 0; pos <= t.size(); ++pos) {
      const auto [line, col] = t.locate(pos);
      EXPECT_LE(t.lineStart(line), pos);
      EXPECT_LE(col, t.line(line).size());
    }
  }
}

TEST(LineCoding, ColumnsCountBytesOfTheLineAndUnitsOfWhatItShows) {
  const struct {
    const char* name;
    std::string line;
    std::size_t byte;
    int shown;
  } cases[] = {
      {"ASCII", "abc", 2, 2},
      {"after a two-byte letter", "\xC3\xA9t", 2, 1},
      {"after a four-byte character", "\xF0\x9F\x98\x80x", 4, 2},
      {"Latin-1 counts a byte a column", "caf\xE9s", 4, 4},
      {"the end", "\xC3\xA9t\xC3\xA9", 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textview::byteToShownColumn(c.line, c.byte), c.shown);
    EXPECT_EQ(textview::shownToByteColumn(c.line, c.shown), c.byte);
  }
}

TEST(LineCoding, AnEditedLineKeepsItsEncodingWhileItCan) {
  const struct {
    const char* name;
    QString text;  // the line's own characters
    bool wasLatin1;
    std::string bytes;
  } cases[] = {
      {"UTF-8 line", QString::fromUtf8("\xC3\xA9t\xC3\xA9"), false, "\xC3\xA9t\xC3\xA9"},
      {"Latin-1 line that still fits", QString::fromUtf8("caf\xC3\xA9"), true, "caf\xE9"},
      {"Latin-1 line given a character beyond it",
       QString::fromUtf8("caf\xC3\xA9\xE2\x82\xAC"), true, "caf\xC3\xA9\xE2\x82\xAC"},
      // As Latin-1 these bytes would read as UTF-8, and show something else.
      {"Latin-1 bytes that would pass as UTF-8", QString::fromLatin1("\xC3\xA9"), true,
       "\xC3\x83\xC2\xA9"},
      {"a control character stays its byte", QString::fromUtf8("a\x07" "b"), true, "a\x07" "b"},
      // The marks are only shown: a real control picture or arrow in the text stays one.
      {"a real control picture stays one", QString::fromUtf8("a\xE2\x90\x87" "b"), false,
       "a\xE2\x90\x87" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textview::encodeLine(c.text, c.wasLatin1), c.bytes);
    EXPECT_EQ(textview::decodePart(c.bytes, c.bytes), c.text) << "the bytes hold what the user saw";
  }
}

// What an observer hears, one entry a change.
class RecordingObserver : public textview::EditObserver {
 public:
  struct Heard {
    std::size_t start, end;
    bool appended;
    std::size_t size;
    bool operator==(const Heard&) const = default;
  };
  void replacing(std::size_t start, std::size_t end, bool appended) override {
    heard.push_back({start, end, appended, 0});
  }
  void replaced(std::size_t start, std::size_t size) override {
    EXPECT_EQ(heard.back().start, start);
    heard.back().size = size;
  }
  void reset() override { ++resets; }
  std::vector<Heard> heard;
  int resets = 0;
};

TEST(EditModel, TheObserverHearsEveryChangeAndWhetherTheProgramAppends) {
  EditModel m;
  RecordingObserver o;
  m.observer = &o;
  m.assign("ab\ncd");
  EXPECT_EQ(m.text.bytes(), "ab\r\ncd");
  EXPECT_EQ(o.resets, 1);
  m.replaceBytes(6, 6, "ef");                             // the fetch goes on
  m.replaceBytes(0, 1, "A", EditModel::By::User);         // the user
  m.replaceBytes(8, 8, "g", EditModel::By::User);         // the user at the end
  m.replaceBytes(2, 2, "x");                              // the program, not at the end
  EXPECT_EQ(o.heard, (std::vector<RecordingObserver::Heard>{
                         {6, 6, true, 2}, {0, 1, false, 1}, {8, 8, false, 1}, {2, 2, false, 1}}));
  EXPECT_EQ(m.text.bytes(), "Abx\r\ncdefg");
}

// Typing goes through typeOver, as the widget's keys do: a word typed whole, then taken back
// and put back again.
TEST(EditModel, UndoTakesBackATypedRunWholeAndPutsItBack) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::size_t, QString>> typed;  // caret, then what is typed there
    bool backspace;  // each step deletes the character before the caret instead
    std::string edited;
  } cases[] = {
      {"a typed word", "document", {{8, " "}, {9, "o"}, {10, "n"}, {11, "e"}}, false,
       "document one"},
      {"a run of Backspace", "document", {{8, ""}, {7, ""}, {6, ""}}, true, "docum"},
      {"Enter in a Latin-1 line", "caf\xE9s", {{2, "\n"}}, false, "ca\r\nf\xE9s"},
      {"a letter beyond Latin-1 makes the line UTF-8", "caf\xE9", {{4, QString::fromUtf8("\xE2\x82\xAC")}},
       false, "caf\xC3\xA9\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditModel m;
    m.assign(c.text);
    EXPECT_FALSE(m.undo()) << "the program's text is never taken back";
    for (const auto& [caret, t] : c.typed) {
      const std::size_t start = c.backspace ? caret - 1 : caret;
      ASSERT_TRUE(m.typeOver(start, caret, t));
    }
    EXPECT_EQ(m.text.bytes(), c.edited);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text.bytes(), c.text);
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.text.bytes(), c.edited);
  }
}

TEST(EditModel, APastedTextIsAnEditOfItsOwnThatTheNextKeyDoesNotExtend) {
  EditModel m;
  m.assign("x");
  ASSERT_TRUE(m.typeOver(1, 1, "a"));
  ASSERT_TRUE(m.typeOver(2, 2, "b"));
  ASSERT_TRUE(m.typeOver(3, 3, "cd", EditModel::By::User));
  ASSERT_TRUE(m.undo());
  EXPECT_EQ(m.text.bytes(), "xab") << "the paste alone is taken back";
  ASSERT_TRUE(m.undo());
  ASSERT_TRUE(m.typeOver(5, 5, "e"));
  ASSERT_TRUE(m.undo());
  EXPECT_EQ(m.text.bytes(), "xabcd") << "a key after the paste is an edit of its own";
}

TEST(EditModel, TheProgramsChangeForgetsTheUndoAndAFullViewRefusesTyping) {
  EditModel m;
  m.assign("abc");
  ASSERT_TRUE(m.typeOver(3, 3, "d"));
  m.replaceBytes(4, 4, "more");
  EXPECT_FALSE(m.undo()) << "places of the old edit are stale";

  PlatformState& p = platformState();
  const std::size_t saved = p.editCapacity;
  p.editCapacity = m.text.size();
  int full = 0;
  m.outOfSpace = [&] { ++full; };
  EXPECT_FALSE(m.typeOver(0, 0, "x"));
  EXPECT_EQ(full, 1);
  EXPECT_EQ(m.text.bytes(), "abcdmore");
  EXPECT_TRUE(m.typeOver(0, 1, "y")) << "a change that does not grow the text fits";
  p.editCapacity = saved;
}

}  // namespace
