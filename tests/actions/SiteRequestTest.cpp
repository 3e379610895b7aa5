#include <gtest/gtest.h>

#include <string>

#include "actions/SiteRequest.h"

namespace {

using Reach = SiteRequest::Reach;

TEST(SiteRequest, ReadsRequestHostAndPortWithTheirLimits) {
  const std::string sel256(256, 's');
  const std::string host256(256, 'h');
  const struct {
    const char* name;
    std::string record;
    Reach reach;
    std::string request;
    std::string host;
    std::string port;
  } cases[] = {
      {"menu with empty selector", "1\t\tgopher.example\t70", Reach::Complete, "\r\n", "gopher.example", "70"},
      {"text file", "0\t/about.txt\th\t70", Reach::Complete, "/about.txt\r\n", "h", "70"},
      {"search sends CR LF after the words", "7\t/find\th\t70", Reach::Complete, "/find", "h", "70"},
      {"binary sends CR LF later", "4\t/a.hqx\th\t70", Reach::Complete, "/a.hqx", "h", "70"},
      {"image sends CR LF later", "G\t/a.gif\th\t70", Reach::Complete, "/a.gif", "h", "70"},
      {"lower-case image too", "g\t/a.gif\th\t70", Reach::Complete, "/a.gif", "h", "70"},
      {"five-digit port kept whole", "1\tx\th\t10070", Reach::Complete, "x\r\n", "h", "10070"},
      {"longer port keeps five", "1\tx\th\t700000", Reach::Complete, "x\r\n", "h", "70000"},
      {"further fields ignored", "1\tx\th\t70\t+\r\n", Reach::Complete, "x\r\n", "h", "70"},
      {"port ends at CR", "1\tx\th\t70\r\n", Reach::Complete, "x\r\n", "h", "70"},
      {"255-character selector", "1\t" + sel256.substr(1) + "\th\t70", Reach::Complete,
       sel256.substr(1) + "\r\n", "h", "70"},
      {"256-character selector", "1\t" + sel256 + "\th\t70", Reach::NoHost, sel256.substr(1) + "\r\n", "", ""},
      {"256-character host", "1\tx\t" + host256 + "\t70", Reach::NoPort, "x\r\n", host256.substr(1), ""},
      {"CR inside the selector", "0\tsel\rjunk\th\t70", Reach::NoHost, "sel\r\n", "", ""},
      {"no TAB at all", "1just text", Reach::NoSelector, "", "", ""},
      {"empty record", "", Reach::NoSelector, "", "", ""},
      {"selector only", "1\tsel", Reach::NoHost, "sel\r\n", "", ""},
      {"no port field", "1\tsel\thost", Reach::NoPort, "sel\r\n", "host", ""},
      {"NUL ends the record", std::string("1\tsel\0\th\t70", 11), Reach::NoHost, "sel\r\n", "", ""},
      {"NUL before the first TAB", std::string("1x\0y\tsel\th\t70", 13), Reach::NoSelector, "", "", ""},
  };
  for (const auto& c : cases) {
    const SiteRequest r = readSiteRequest(c.record);
    EXPECT_EQ(r.reach, c.reach) << c.name;
    EXPECT_EQ(r.request, c.request) << c.name;
    EXPECT_EQ(r.host, c.host) << c.name;
    EXPECT_EQ(r.port, c.port) << c.name;
  }
}

TEST(SiteRequest, TellsALineBreakInsideTheSelectorOrHost) {
  const struct {
    const char* name;
    std::string record;
    bool inside;
  } cases[] = {
      {"CR inside the selector", "1\ta\rb\th\t70", true},
      {"CR ending the selector before the host", "1\ta\r\th\t70", true},
      {"CR inside the host", "1\ta\th\rx\t70", true},
      {"a bookmark's CR LF after the selector", "1\ta\r\n", false},
      {"a bookmark's CR LF after the host", "1\ta\th\r\n", false},
      {"a CR ending the record", "1\ta\r", false},
      {"a CR after the port", "1\ta\th\t70\rx", false},
      {"a whole record", "1\ta\th\t70", false},
  };
  for (const auto& c : cases) EXPECT_EQ(readSiteRequest(c.record).lineBreakInside, c.inside) << c.name;
}

TEST(EntryTitle, IsTextAfterFirstBracketCutToTitleCapacity) {
  EXPECT_EQ(titleFromEntry("[F] Read me"), " Read me");
  EXPECT_EQ(titleFromEntry("[D] a]b"), " a]b");
  EXPECT_EQ(titleFromEntry("no tag here"), "no tag here");
  EXPECT_EQ(titleFromEntry("[D] " + std::string(200, 'x')), " " + std::string(98, 'x'));
  // 49 two-byte characters fill 98 bytes; a cut at 99 would split the 50th.
  std::string umlauts;
  for (int i = 0; i < 60; ++i) umlauts += "\xc3\xa4";
  EXPECT_EQ(titleFromEntry("[D]" + umlauts), umlauts.substr(0, 98));
  EXPECT_EQ(titleFromEntry("[D] " + umlauts), " " + umlauts.substr(0, 98));
}

}  // namespace
