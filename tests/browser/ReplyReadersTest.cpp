#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/ReplyReaders.h"

namespace {

const std::string Sep = std::string(115, '-') + "\r\n";

// What a reader made of a reply: the lines it took before it said the reply ended, what it
// put out, and its count.
struct Outcome {
  std::size_t taken = 0;
  std::string shown;
  std::vector<std::string> records;
  int count = 0;
};

Outcome feed(ReplyReader& reader, const std::vector<std::string>& reply) {
  Outcome out;
  for (const std::string& line : reply) {
    ++out.taken;
    if (!reader.takeLine(line)) break;
  }
  reader.finish();
  out.count = reader.count();
  return out;
}

struct Case {
  const char* name;
  char kind;             // '1' menu, '0' text, '2' CSO
  int listRoom;          // entries the list takes before it refuses (menus)
  std::vector<std::string> reply;
  std::size_t taken;     // lines read before the reply ended
  std::string shown;     // document text, or the listed entries joined by '|'
  int count;
};

}  // namespace

TEST(ReplyReaders, EachKindReadsItsReplyFromTable) {
  const std::string dir = "1Dir\t/d\th\t70\r";
  const std::string text = "0Text\t/t\th\t70\r";
  const std::vector<Case> cases = {
      {"menu lists the lines with a tag and reads to the server's close", '1', 10,
       {dir, "3error line\t\th\t70\r", ".\r", text}, 4, "[D] Dir|[F] Text", 2},
      {"menu whose list is full still counts, and stops adding", '1', 1, {dir, text, dir}, 3,
       "[D] Dir", 3},
      {"menu of lines without a tag shows nothing", '1', 10, {"3error\t\th\t70\r", "junk\r"}, 2,
       "", 0},
      {"text ends at the lone dot, which is not shown", '0', 0,
       {"a\r", "..\r", ". x\r", "", ".\r", "never read\r"}, 5, "a\r\n..\r\n. x\r\n\r\n", 4},
      {"text without the end mark shows every line", '0', 0, {"a\r", "b"}, 2, "a\r\nb\r\n", 2},
      {"text of the end mark alone shows nothing", '0', 0, {".\r"}, 1, "", 0},
      {"CSO entries are framed by separators, the last one closed at the end", '2', 0,
       {"102:There were 2 matches.\r", "-200:1:  name: Ann\r", "-200:1: phone: 1\r",
        "-200:2:  name: Bob\r", "200:Ok.\r", "102:never read\r"},
       5,
       "There were 2 matches.\r\n" + Sep + "  name: Ann\r\n phone: 1\r\n" + Sep +
           "  name: Bob\r\n" + Sep,
       1 + 3 + 2 + 1},
      {"CSO error ends the reply with its message and no separator", '2', 0,
       {"501:No matches to your query.\r", "102:never read\r"}, 1,
       "No matches to your query.\r\n", 2},
      {"CSO answer cut off by the server still closes its entry", '2', 0,
       {"-200:1:  name: Ann\r"}, 1, Sep + "  name: Ann\r\n" + Sep, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown;
    std::vector<std::string> records;
    int offered = 0;
    int refused = 0;
    std::unique_ptr<ReplyReader> reader;
    PutOut put = [&shown](std::string_view piece) { shown += piece; };
    if (c.kind == '1') {
      reader = std::make_unique<MenuReader>("", [&](MenuEntry&& e) {
        ++offered;
        if (static_cast<int>(records.size()) >= c.listRoom) {
          ++refused;
          return false;
        }
        shown += (records.empty() ? "" : "|") + e.display;
        records.push_back(e.record);
        return true;
      });
    } else if (c.kind == '0') {
      reader = std::make_unique<TextReader>(put);
    } else {
      reader = std::make_unique<CsoReader>(put);
    }
    const Outcome out = feed(*reader, c.reply);
    EXPECT_EQ(out.taken, c.taken);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(out.count, c.count);
    // Once the list has refused an entry it is offered no more.
    EXPECT_LE(refused, 1);
    if (c.kind == '1' && refused == 0) {
      EXPECT_EQ(offered, c.count);
    }
  }
}

TEST(ReplyReaders, MenuRecordsFollowTheListedEntriesInOrder) {
  std::vector<std::string> records;
  MenuReader reader("", [&](MenuEntry&& e) {
    records.push_back(e.record);
    return true;
  });
  feed(reader, {"1Dir\t/d\th\t70\r", "3error\t\th\t70\r", "0Text\t/t\tg\t71\r"});
  EXPECT_EQ(records, (std::vector<std::string>{"1\t/d\th\t70", "0\t/t\tg\t71"}));
}

TEST(ReplyReaders, TelnetThreeTwoSeventyItemsAreListedOnlyWithItsProgram) {
  const std::string line = "TMainframe\t\tibm\t23\r";
  for (const char* program : {"", "x3270"}) {
    SCOPED_TRACE(program);
    int listed = 0;
    MenuReader reader(program, [&](MenuEntry&&) { return ++listed, true; });
    feed(reader, {line});
    EXPECT_EQ(listed, std::string(program).empty() ? 0 : 1);
  }
}
