#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/FetchText.h"

namespace {

const std::string Sep = std::string(115, '-') + "\r\n";

struct CsoCase {
  const char* name;
  int personBefore;
  std::string line;
  std::vector<std::string> pieces;
  int counted;
  bool last;
  int personAfter;
};

TEST(TransferSpinner, TurnsBackslashBarSlashDashPerBlock) {
  TransferSpinner spinner;
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) seen.emplace_back(spinner.step());
  EXPECT_EQ(seen, (std::vector<std::string>{"\\ receiving response \\", "| receiving response |",
                                            "/ receiving response /", "- receiving response -",
                                            "\\ receiving response \\"}));
}

}  // namespace

TEST(FetchText, CsoLinesFormatFromTable) {
  const std::vector<CsoCase> cases = {
      {"message shows its text after the first colon", 0,
       "102:There were 2 matches to your query.\r",
       {"There were 2 matches to your query.", "\r\n"}, 1, false, 0},
      {"first field of an entry opens it with a separator", 0, "-200:1:  name: Smith, J\r",
       {Sep, "  name: Smith, J", "\r\n"}, 2, false, 1},
      {"further field of the same entry adds only the field", 1, "-200:1: email: j@x.org\r",
       {" email: j@x.org", "\r\n"}, 1, false, 1},
      {"next entry gets its own separator", 1, "-200:2:  name: Doe\r",
       {Sep, "  name: Doe", "\r\n"}, 2, false, 2},
      {"-503 carries a field", 1, "-503:1:phone: none", {"phone: none", "\r\n"}, 1, false, 1},
      {"-508 carries a field", 1, "-508:1:x:y", {"x:y", "\r\n"}, 1, false, 1},
      {"-522 carries a field", 3, "-522:4:z", {Sep, "z", "\r\n"}, 2, false, 4},
      {"field line without a second colon shows as an empty line", 0, "-200:7",
       {Sep, "", "\r\n"}, 2, false, 7},
      {"other negative codes are messages", 5, "-201:1:x", {"1:x", "\r\n"}, 1, false, 5},
      {"final Ok adds nothing but ends the reply", 2, "200:Ok.\r", {}, 1, true, 2},
      {"final line with a second colon shows its last part", 0, "200:1:Done",
       {"Done", "\r\n"}, 1, true, 0},
      {"error reply shows its message and ends", 0, "501:No matches to your query.\r",
       {"No matches to your query.", "\r\n"}, 2, true, 0},
      {"error with two colons shows both parts", 0, "598:a:b",
       {"a:b", "\r\n", "b", "\r\n"}, 2, true, 0},
      {"line without colon shows whole", 0, "garbage\r", {"garbage", "\r\n"}, 1, false, 0},
      {"line ended by LF alone keeps all its text", 0, "102:abc", {"abc", "\r\n"}, 1, false, 0},
      {"empty line", 0, "", {"", "\r\n"}, 1, false, 0},
      {"300-character line loses its last character", 0, "102:" + std::string(296, 'a'),
       {std::string(295, 'a'), "\r\n"}, 1, false, 0},
      // Codes too long for an int saturate; wrapped, these would read as -200 and 200.
      {"huge code is no entry line", 0, "4294967096:1:x", {"1:x", "\r\n", "x", "\r\n"}, 2, true,
       0},
      {"huge code is not the plain final Ok", 0, "4294967496:Ok.", {"Ok.", "\r\n"}, 2, true, 0},
      {"huge negative code is a message", 0, "-4294967096:1:x", {"1:x", "\r\n"}, 1, false, 0},
      {"huge entry number starts a new entry", 1, "-200:4294967297:x", {Sep, "x", "\r\n"}, 2,
       false, 2147483647},
  };
  for (const CsoCase& c : cases) {
    SCOPED_TRACE(c.name);
    int person = c.personBefore;
    const CsoStep step = formatCsoLine(c.line, person);
    EXPECT_EQ(step.pieces, c.pieces);
    EXPECT_EQ(step.counted, c.counted);
    EXPECT_EQ(step.last, c.last);
    EXPECT_EQ(person, c.personAfter);
  }
}

TEST(FetchText, CsoAnswerWithTwoEntriesIsFramedBySeparators) {
  const std::vector<std::string> reply = {
      "102:There were 2 matches to your query.\r", "-200:1:  name: Ann\r",
      "-200:1: phone: 1\r", "-200:1: email: a@x\r", "-200:2:  name: Bob\r",
      "-200:2: phone: 2\r", "-200:2: email: b@x\r", "200:Ok.\r",
      "102:never read\r"};
  int person = 0;
  int k = 0;
  std::string shown;
  for (const std::string& line : reply) {
    const CsoStep step = formatCsoLine(line, person);
    k += step.counted;
    for (const std::string& p : step.pieces) shown += p;
    if (step.last) break;
  }
  for (const std::string& p : finishCso(person)) shown += p;
  EXPECT_EQ(shown, "There were 2 matches to your query.\r\n" + Sep +
                       "  name: Ann\r\n phone: 1\r\n email: a@x\r\n" + Sep +
                       "  name: Bob\r\n phone: 2\r\n email: b@x\r\n" + Sep);
  EXPECT_EQ(k, 1 + 4 + 4 + 1);
}

TEST(FetchText, CsoAnswerWithoutEntriesAddsNoClosingSeparator) {
  EXPECT_TRUE(finishCso(0).empty());
  EXPECT_EQ(finishCso(3), std::vector<std::string>{Sep});
  EXPECT_EQ(csoSeparator().size(), 117u);
}

TEST(FetchText, OnlyALoneDotEndsADocument) {
  const struct {
    const char* line;
    bool end;
  } cases[] = {{".", true},     {".\r", true},   {".\n", true},  {"..", false},
               {". ", false},   {".x", false},   {"", false},    {"x.", false},
               {"\r", false},   {".\r\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(isEndMark(c.line), c.end);
  }
  EXPECT_TRUE(isEndMark(std::string_view(".\0x", 3)));
}

TEST(FetchText, LineEndOfTheServerIsDropped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"abc\r", "abc"}, {"abc", "abc"},     {"\r", ""},
               {"a\r\r", "a\r"}, {"abc\r\n", "abc"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(withoutLineEnd(c.in), c.out);
  }
}

TEST(FetchText, SpinnerTurnsBackslashBarSlashDash) {
  int j = 0;
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    seen.emplace_back(spinnerText(j));
    j = nextSpinnerStep(j);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"\\ receiving response \\", "| receiving response |",
                                            "/ receiving response /", "- receiving response -",
                                            "\\ receiving response \\"}));
}
