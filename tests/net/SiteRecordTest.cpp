#include <gtest/gtest.h>

#include <string>

#include "net/SiteRecord.h"

namespace {

using Reach = SiteRecord::Reach;

// Each record read into its fields, and the fields written again into the same record.
TEST(SiteRecord, ReadsEveryFieldAndWritesTheRecordAgain) {
  const struct {
    const char* name;
    std::string record;
    Reach reach;
    std::string type, selector, host, port, rest;
  } cases[] = {
      {"menu entry", "1\t/dir\tgopher.example\t70", Reach::Complete, "1", "/dir", "gopher.example", "70", ""},
      {"empty selector", "1\t\th\t70", Reach::Complete, "1", "", "h", "70", ""},
      {"bookmark with its line end", "0\t/a\th\t70\r\n", Reach::Complete, "0", "/a", "h", "70", "\r\n"},
      {"further fields", "1\t/x\th\t70\t+\tmore", Reach::Complete, "1", "/x", "h", "70", "\t+\tmore"},
      {"long type value", "1abc\t/x\th\t70", Reach::Complete, "1abc", "/x", "h", "70", ""},
      {"empty type", "\t/x\th\t70", Reach::Complete, "", "/x", "h", "70", ""},
      {"no TAB", "1just text", Reach::NoSelector, "1just text", "", "", "", ""},
      {"empty record", "", Reach::NoSelector, "", "", "", "", ""},
      {"selector only", "1\tsel", Reach::NoHost, "1", "sel", "", "", ""},
      {"no port field", "1\tsel\thost", Reach::NoPort, "1", "sel", "host", "", ""},
      {"empty port at the end", "1\tsel\thost\t", Reach::Complete, "1", "sel", "host", "", ""},
      {"CR inside the selector ends the record", "0\tsel\rjunk\th\t70", Reach::NoHost, "0", "sel", "", "",
       "\rjunk\th\t70"},
      {"LF inside the host", "0\tsel\th\nx\t70", Reach::NoPort, "0", "sel", "h", "", "\nx\t70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SiteRecord f = readSiteRecord(c.record);
    EXPECT_EQ(f.reach, c.reach);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.selector, c.selector);
    EXPECT_EQ(f.host, c.host);
    EXPECT_EQ(f.port, c.port);
    EXPECT_EQ(f.rest, c.rest);
    EXPECT_EQ(writeSiteRecord(f), c.record);
  }
}

TEST(SiteRecord, IsReadAsACString) {
  const std::string record("1\tsel\0\th\t70", 11);
  const SiteRecord f = readSiteRecord(record);
  EXPECT_EQ(f.reach, Reach::NoHost);
  EXPECT_EQ(f.selector, "sel");
  EXPECT_EQ(f.rest, "");
  EXPECT_EQ(writeSiteRecord(f), "1\tsel");
}

TEST(SiteRecord, WritesTheFieldsABuilderGives) {
  EXPECT_EQ(writeSiteRecord({"7", "/find", "h", "7070"}), "7\t/find\th\t7070");
  EXPECT_EQ(writeSiteRecord({"1", "", "h", "70", "\r\n"}), "1\t\th\t70\r\n")
      << "an empty selector stays empty between its TABs";
}

}  // namespace
