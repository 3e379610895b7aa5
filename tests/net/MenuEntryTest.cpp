#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/ItemTypes.h"
#include "net/MenuEntry.h"

using namespace std::string_literals;

namespace {

struct LineCase {
  const char* name;
  std::string line;
  std::string tn3270;
  std::optional<std::string> display;  // nothing: the line is not listed
  std::string record;
};

void check(const LineCase& c) {
  SCOPED_TRACE(c.name);
  const std::optional<MenuEntry> entry = parseMenuLine(c.line, c.tn3270);
  ASSERT_EQ(entry.has_value(), c.display.has_value());
  if (!entry) return;
  EXPECT_EQ(entry->display, *c.display);
  EXPECT_EQ(entry->record, c.record);
}

}  // namespace

TEST(MenuEntry, AcceptsOnlyLinesWithSelectorHostAndPort) {
  const std::vector<LineCase> cases = {
      {"directory with CR LF", "1Weather\t/weather\tgopher.example\t70\r", "",
       "[D] Weather", "1\t/weather\tgopher.example\t70"},
      {"Gopher+ field kept in record", "1Weather\t/weather\tgopher.example\t70\t+\r", "",
       "[D] Weather", "1\t/weather\tgopher.example\t70\t+"},
      {"empty selector", "0About\t\thost\t70\r", "", "[F] About", "0\t\thost\t70"},
      {"LF-only line end", "0About\t/a\thost\t70", "", "[F] About", "0\t/a\thost\t70"},
      {"empty port at end of line", "0About\t/a\thost\t", "", "[F] About", "0\t/a\thost\t"},
      {"empty host", "1Name\t/sel\t\t70\r", "", std::nullopt, ""},
      {"host begins with CR", "1Name\t/sel\t\r\t70", "", std::nullopt, ""},
      {"empty port before CR", "1Name\t/sel\thost\t\r", "", std::nullopt, ""},
      {"empty port before TAB", "1Name\t/sel\thost\t\t+", "", std::nullopt, ""},
      {"only two TABs", "1Name\t/sel\thost\r", "", std::nullopt, ""},
      {"no TAB at all", "iJust some text\r", "", std::nullopt, ""},
      {"end mark of a reply", ".", "", std::nullopt, ""},
      {"empty line", "", "", std::nullopt, ""},
      {"NUL ends the line", "1Name\t/sel\0\thost\t70"s, "", std::nullopt, ""},
      // Kept, so that opening the entry can say why it cannot be asked for.
      {"CR inside the selector kept", "1Name\t/a\rb\thost\t70\r", "", "[D] Name",
       "1\t/a\rb\thost\t70"},
      {"CR after the port kept", "1Name\t/a\thost\t70\rx", "", "[D] Name", "1\t/a\thost\t70\rx"},
      {"CRs at the end dropped", "1Name\t/a\thost\t70\r\r", "", "[D] Name", "1\t/a\thost\t70"},
  };
  for (const LineCase& c : cases) check(c);
}

TEST(MenuEntry, TagsByUpperCasedTypeAndKeepsTypeAsReceived) {
  const std::vector<LineCase> cases = {
      {"text", "0n\ts\th\t70", "", "[F] n", "0\ts\th\t70"},
      {"CSO", "2n\ts\th\t105", "", "[C] n", "2\ts\th\t105"},
      {"binary 4", "4n\ts\th\t70", "", "[B] n", "4\ts\th\t70"},
      {"binary 5", "5n\ts\th\t70", "", "[B] n", "5\ts\th\t70"},
      {"binary 6", "6n\ts\th\t70", "", "[B] n", "6\ts\th\t70"},
      {"binary 9", "9n\ts\th\t70", "", "[B] n", "9\ts\th\t70"},
      {"search", "7n\ts\th\t70", "", "[S] n", "7\ts\th\t70"},
      {"telnet always listed", "8n\ts\th\t23", "", "[T] n", "8\ts\th\t23"},
      {"image G", "Gn\ts\th\t70", "", "[G] n", "G\ts\th\t70"},
      {"image g lower case", "gn\ts\th\t70", "", "[G] n", "g\ts\th\t70"},
      {"info line i shows as image", "iWelcome\t\terror.host\t1", "", "[I] Welcome",
       "i\t\terror.host\t1"},
      {"tn3270 with program", "Tn\ts\th\t23", "x3270", "[T] n", "T\ts\th\t23"},
      {"tn3270 lower case with program", "tn\ts\th\t23", "x3270", "[T] n", "t\ts\th\t23"},
      {"tn3270 without program", "Tn\ts\th\t23", "", std::nullopt, ""},
      {"tn3270 program beginning with a blank", "Tn\ts\th\t23", " x3270", std::nullopt, ""},
      {"tn3270 program beginning with CR", "Tn\ts\th\t23", "\rx", std::nullopt, ""},
      {"error entry 3", "3Oops\ts\th\t70", "", std::nullopt, ""},
      {"html h", "hPage\tURL:x\th\t70", "", std::nullopt, ""},
      {"sound s", "sBeep\ts\th\t70", "", std::nullopt, ""},
      {"plus", "+n\ts\th\t70", "", std::nullopt, ""},
      {"comment", "#n\ts\th\t70", "", std::nullopt, ""},
      {"high byte", "\xE9n\ts\th\t70", "", std::nullopt, ""},
  };
  for (const LineCase& c : cases) check(c);
}

TEST(MenuEntry, CutsDisplayNameAt75AndRecordAt299) {
  const std::string name100(100, 'n');
  auto withRest = [](std::size_t restLength) {
    // restLength characters from the first TAB on: TAB, selector, TAB, host, TAB, port.
    const std::string tail = "\th\t70";
    return "1x\t" + std::string(restLength - 1 - tail.size(), 's') + tail;
  };
  const std::string rest298 = withRest(298).substr(2);
  const std::string rest299 = withRest(299).substr(2);
  const std::string rest400 = withRest(400).substr(2);
  const std::vector<LineCase> cases = {
      {"100-character name shows its first 75", "1" + name100 + "\ts\th\t70", "",
       "[D] " + std::string(75, 'n'), "1\ts\th\t70"},
      {"298 after the first TAB stored whole", withRest(298), "", "[D] x", "1" + rest298},
      {"299 after the first TAB keep 298 of them", withRest(299), "", "[D] x",
       "1" + rest299.substr(0, 298)},
      {"400 after the first TAB keep 298 of them", withRest(400), "", "[D] x",
       "1" + rest400.substr(0, 298)},
  };
  for (const LineCase& c : cases) check(c);
}

TEST(MenuEntry, KeepsServerBytesAndWholeUtf8Characters) {
  // Selectors reach the server again exactly as they came, whatever bytes they hold.
  const std::string raw = "0\xC3\xA9t\xE9\t/caf\xE9 \x01\x7F\th\t70\r";
  const auto entry = parseMenuLine(raw, "");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->record, "0\t/caf\xE9 \x01\x7F\th\t70");
  EXPECT_EQ(entry->display, "[F] \xC3\xA9t\xE9");

  // A cut that would split a UTF-8 character leaves the whole character out, so the name
  // stays valid UTF-8; bytes that are not UTF-8 are cut as bytes.
  const std::string e = "\xC3\xA9";                         // two bytes
  const std::string utf8Name = std::string(74, 'a') + e + "tail";  // 74 + 2 + 4 bytes
  const auto cutBefore = parseMenuLine("1" + utf8Name + "\ts\th\t70", "");
  ASSERT_TRUE(cutBefore);
  EXPECT_EQ(cutBefore->display, "[D] " + std::string(74, 'a'));
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const auto cutEuro = parseMenuLine("1" + std::string(73, 'a') + euro + "\ts\th\t70", "");
  ASSERT_TRUE(cutEuro);
  EXPECT_EQ(cutEuro->display, "[D] " + std::string(73, 'a'));
  const auto fits = parseMenuLine("1" + std::string(72, 'a') + euro + "zz\ts\th\t70", "");
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->display, "[D] " + std::string(72, 'a') + euro);
  const std::string latin1Name = std::string(74, 'a') + "\xE9\xE9\xE9";
  const auto latin1 = parseMenuLine("1" + latin1Name + "\ts\th\t70", "");
  ASSERT_TRUE(latin1);
  EXPECT_EQ(latin1->display, "[D] " + latin1Name.substr(0, 75));
}

TEST(ItemTypes, KindsAndTagsShareOneTable) {
  struct Case {
    char type;
    ItemKind kind;
    const char* tag;  // with a tn3270 program configured
  };
  const std::vector<Case> cases = {
      {'0', ItemKind::TextFile, "[F] "},   {'1', ItemKind::Directory, "[D] "},
      {'2', ItemKind::CsoPhoneBook, "[C] "}, {'3', ItemKind::Unsupported, nullptr},
      {'4', ItemKind::Binary, "[B] "},     {'5', ItemKind::Binary, "[B] "},
      {'6', ItemKind::Binary, "[B] "},     {'9', ItemKind::Binary, "[B] "},
      {'7', ItemKind::Search, "[S] "},     {'8', ItemKind::Telnet, "[T] "},
      {'T', ItemKind::Tn3270, "[T] "},     {'t', ItemKind::Tn3270, "[T] "},
      {'G', ItemKind::Image, "[G] "},      {'g', ItemKind::Image, "[G] "},
      {'I', ItemKind::Image, "[I] "},      {'i', ItemKind::Image, "[I] "},
      {'h', ItemKind::Unsupported, nullptr}, {'s', ItemKind::Unsupported, nullptr},
      {'+', ItemKind::Unsupported, nullptr}, {'\0', ItemKind::Unsupported, nullptr},
      {'\xC7', ItemKind::Unsupported, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type);
    EXPECT_EQ(itemKind(c.type), c.kind);
    const char* tag = typeTag(c.type, "x3270");
    if (c.tag) {
      ASSERT_NE(tag, nullptr);
      EXPECT_STREQ(tag, c.tag);
    } else {
      EXPECT_EQ(tag, nullptr);
    }
  }
  EXPECT_EQ(typeTag('T', ""), nullptr);
  EXPECT_EQ(upperType('\xE7'), '\xE7') << "bytes above 127 stand for themselves";
}

TEST(ItemTypes, SettingIsEmptyByItsFirstCharacter) {
  struct Case {
    std::string setting;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"", true},        {std::string(1, '\0') + "x", true}, {" x3270", true},
      {"\rx3270", true}, {"\nx", true},                      {"x3270", false},
      {"\tx", false},    {"x ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(settingIsEmpty(c.setting), c.empty) << '"' << c.setting << '"';
}
