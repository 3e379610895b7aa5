// Print pagination: which lines land on which page, and where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/Pagination.h"

namespace {

std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line" + std::to_string(i));
  return lines;
}

TEST(Pagination, OffersOnePageForShortDocumentsAndCountsStartedPages) {
  struct Case {
    int lines;
    PrintPageRange range;
  };
  const std::vector<Case> cases = {
      {0, {0, 1}},  {1, {0, 1}},   {30, {0, 1}},   {58, {0, 1}},  {59, {1, 1}},
      {60, {1, 2}}, {118, {1, 2}}, {119, {1, 3}}, {150, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(printPageRange(c.lines), c.range);
  }
}

TEST(Pagination, FillsFiftyNineLinesAPageFiftyUnitsApart) {
  const auto pages = paginateDocument(numberedLines(60), 1, printPageRange(60).maxPage);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 59u);
  EXPECT_EQ(pages[0].front(), (PrintLine{50, "line1"}));
  EXPECT_EQ(pages[0].back(), (PrintLine{2950, "line59"}));
  EXPECT_EQ(pages[1], (PrintPage{{50, "line60"}}));
}

TEST(Pagination, EmptyLinesTakePlacesButTheEmptyLastLineDoesNot) {
  // 59 lines of text and the empty line after the last line end: one full page.
  std::vector<std::string> lines = numberedLines(59);
  lines.emplace_back();
  EXPECT_EQ(paginateDocument(lines, 1, printPageRange(60).maxPage).size(), 1u);

  const auto pages = paginateDocument({"abc", "", "def", ""}, 1, 1);
  EXPECT_EQ(pages, (std::vector<PrintPage>{{{50, "abc"}, {150, "def"}}}));

  // A page of nothing but empty lines is still a sheet of its own.
  std::vector<std::string> blankPage(59, "");
  blankPage.push_back("after");
  const auto withBlank = paginateDocument(blankPage, 1, 2);
  ASSERT_EQ(withBlank.size(), 2u);
  EXPECT_TRUE(withBlank[0].empty());
  EXPECT_EQ(withBlank[1], (PrintPage{{50, "after"}}));
}

TEST(Pagination, APageRangeSkipsEarlierPagesAndStopsAfterTheLast) {
  std::vector<std::string> lines = numberedLines(150);
  lines[69] = "";  // line 70 is empty and keeps its place
  const auto pages = paginateDocument(lines, 2, 2);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 58u);
  EXPECT_EQ(pages[0].front(), (PrintLine{50, "line60"}));
  EXPECT_EQ(pages[0][10], (PrintLine{600, "line71"}));
  EXPECT_EQ(pages[0].back(), (PrintLine{2950, "line118"}));

  const auto last = paginateDocument(numberedLines(150), 3, 3);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].front(), (PrintLine{50, "line119"}));
  EXPECT_EQ(last[0].back(), (PrintLine{32 * 50, "line150"}));

  EXPECT_TRUE(paginateDocument(numberedLines(100), 3, 3).empty())
      << "a range past the end prints no blank sheet";
}

TEST(Pagination, PrintsALongLineWholeInItsPlace) {
  const std::string longLine(400, 'x');
  const auto pages = paginateDocument({"a", longLine, "b"}, 1, 1);
  EXPECT_EQ(pages, (std::vector<PrintPage>{{{50, "a"}, {100, longLine}, {150, "b"}}}));
}

TEST(Pagination, CutsASelectionIntoItsNonEmptyLines) {
  struct Case {
    const char* name;
    std::string selected;
    std::vector<PrintPage> pages;
  };
  const std::vector<Case> cases = {
      {"empty selection", "", {}},
      {"line ends only", "\r\n\r\n", {}},
      {"end of one line, start of the next", "llo\r\nwor", {{{50, "llo"}, {100, "wor"}}}},
      {"empty lines take no place", "a\r\n\r\n\r\nb\r\n", {{{50, "a"}, {100, "b"}}}},
      {"lone CR and LF end lines too", "a\rb\nc", {{{50, "a"}, {100, "b"}, {150, "c"}}}},
      {"starting at a line end", "\r\nx", {{{50, "x"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paginateSelection(c.selected), c.pages);
  }

  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "s" + std::to_string(i) + "\r\n";
  const auto pages = paginateSelection(sixty);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 59u);
  EXPECT_EQ(pages[1], (PrintPage{{50, "s60"}}));
}

}  // namespace
