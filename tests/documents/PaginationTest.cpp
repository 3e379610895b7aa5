// Print pagination: which lines land on which page, and where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/Pagination.h"

namespace {

// Characters across an A4 page in the printer's 10-point font.
constexpr int Columns = 97;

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
  const auto pages = paginateDocument(numberedLines(60), 1, printPageRange(60).maxPage, Columns);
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
  EXPECT_EQ(paginateDocument(lines, 1, printPageRange(60).maxPage, Columns).size(), 1u);

  const auto pages = paginateDocument({"abc", "", "def", ""}, 1, 1, Columns);
  EXPECT_EQ(pages, (std::vector<PrintPage>{{{50, "abc"}, {150, "def"}}}));

  // A page of nothing but empty lines is still a sheet of its own.
  std::vector<std::string> blankPage(59, "");
  blankPage.push_back("after");
  const auto withBlank = paginateDocument(blankPage, 1, 2, Columns);
  ASSERT_EQ(withBlank.size(), 2u);
  EXPECT_TRUE(withBlank[0].empty());
  EXPECT_EQ(withBlank[1], (PrintPage{{50, "after"}}));
}

TEST(Pagination, APageRangeSkipsEarlierPagesAndStopsAfterTheLast) {
  std::vector<std::string> lines = numberedLines(150);
  lines[69] = "";  // line 70 is empty and keeps its place
  const auto pages = paginateDocument(lines, 2, 2, Columns);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 58u);
  EXPECT_EQ(pages[0].front(), (PrintLine{50, "line60"}));
  EXPECT_EQ(pages[0][10], (PrintLine{600, "line71"}));
  EXPECT_EQ(pages[0].back(), (PrintLine{2950, "line118"}));

  const auto last = paginateDocument(numberedLines(150), 3, 3, Columns);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].front(), (PrintLine{50, "line119"}));
  EXPECT_EQ(last[0].back(), (PrintLine{32 * 50, "line150"}));

  EXPECT_TRUE(paginateDocument(numberedLines(100), 3, 3, Columns).empty())
      << "a range past the end prints no blank sheet";
}

TEST(Pagination, ALineWiderThanThePageGoesOnOverTheNextPrintedLines) {
  const std::string longLine(250, 'x');
  const auto pages = paginateDocument({"a", longLine, "b"}, 1, 1, Columns);
  EXPECT_EQ(pages, (std::vector<PrintPage>{{{50, "a"},
                                            {100, longLine.substr(0, 97)},
                                            {150, longLine.substr(97, 97)},
                                            {200, longLine.substr(194)},
                                            {250, "b"}}}));
  // Without a width, as before: each line in its one place.
  EXPECT_EQ(paginateDocument({"a", longLine}, 1, 1, 0),
            (std::vector<PrintPage>{{{50, "a"}, {100, longLine}}}));
}

TEST(Pagination, WrapsAtABlankNearTheEdgeAndKeepsEveryCharacter) {
  const std::string utf8Row = [] {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "\xc3\xa9";  // twelve times e acute, 24 bytes
    return s;
  }();
  struct Case {
    const char* name;
    std::string line;
    int columns;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"fits exactly", "abcdefghij", 10, {"abcdefghij"}},
      {"one past the width", "abcdefghijk", 10, {"abcdefghij", "k"}},
      {"blank near the edge", "aaaaaaaa bbbbb", 10, {"aaaaaaaa ", "bbbbb"}},
      {"blank too far from the edge", "aa bbbbbbbbbbbb", 10, {"aa bbbbbbb", "bbbbb"}},
      {"blank just past the edge", "aaaaaaaaaa bbb", 10, {"aaaaaaaaaa", " bbb"}},
      {"UTF-8 counted in characters", utf8Row, 12, {utf8Row}},
      {"UTF-8 cut between characters", utf8Row, 5,
       {utf8Row.substr(0, 10), utf8Row.substr(10, 10), utf8Row.substr(20)}},
      {"Latin-1 counted in bytes", std::string(12, '\xe9'), 5,
       {std::string(5, '\xe9'), std::string(5, '\xe9'), std::string(2, '\xe9')}},
      {"Latin-1 bytes that inside UTF-8 would go on a character are characters too",
       "\xe9" + std::string(11, '\xb0'), 5,
       {"\xe9" + std::string(4, '\xb0'), std::string(5, '\xb0'), std::string(2, '\xb0')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> parts;
    std::string joined;
    for (const std::string_view part : printedLines(c.line, c.columns)) {
      parts.emplace_back(part);
      joined += part;
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(joined, c.line) << "nothing of the line is lost";
  }
}

TEST(Pagination, TabsGoToTheViewsStopsAndTheWrapCountsThemSo) {
  const std::string manyTabs = std::string(20, '\t') + "x";
  struct Case {
    const char* name;
    std::string line;
    int columns;
    std::vector<std::string> printed;  // each printed line as it goes on paper
  };
  const std::vector<Case> cases = {
      {"to the next stop", "a\tb", 97, {"a       b"}},
      {"a TAB at a stop takes a whole stop", "12345678\tx", 97, {"12345678        x"}},
      {"two TABs", "\t\tx", 97, {"                x"}},
      {"a TAB that would cross the edge begins the next printed line", "a\tb\tc\td", 10,
       {"a       b", "        c", "        d"}},
      {"stops count from the start of each printed line", "abcdefghi\tj", 10,
       {"abcdefghi", "        j"}},
      {"a TAB fits a page narrower than a stop", "abc\t", 5, {"abc", "     "}},
      {"a blank near the edge still breaks the line", "aaaaaaa \tb", 10, {"aaaaaaa ", "        b"}},
      {"many TABs do not run off the page", manyTabs, 97,
       {std::string(96, ' '), std::string(64, ' ') + "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> printed;
    for (const PrintPage& page : paginateDocument({c.line}, 1, 1, c.columns))
      for (const PrintLine& line : page) printed.push_back(line.text);
    EXPECT_EQ(printed, c.printed);
    std::string joined;
    for (const std::string_view part : printedLines(c.line, c.columns)) joined += part;
    EXPECT_EQ(joined, c.line) << "the parts are the line";
  }
  EXPECT_EQ(printedLineCount({manyTabs}, 97), 2);
}

TEST(Pagination, APrintedPieceDecodesAsItsWholeLineDoes) {
  // A Latin-1 line ("Ã©" twice among Latin-1 letters) whose pieces alone would pass as UTF-8.
  const std::string latin1 = "\xE9t\xE9 \xC3\xA9\xC3\xA9";
  const std::string shown = "\xC3\xA9t\xC3\xA9 \xC3\x83\xC2\xA9\xC3\x83\xC2\xA9";  // in UTF-8
  EXPECT_EQ(paginateDocument({latin1}, 1, 1, 97), (std::vector<PrintPage>{{{50, shown}}}));
  EXPECT_EQ(paginateDocument({latin1}, 1, 1, 4),
            (std::vector<PrintPage>{{{50, "\xC3\xA9t\xC3\xA9 "}, {100, "\xC3\x83\xC2\xA9\xC3\x83\xC2\xA9"}}}));
  // A selected piece is counted for the page as its line decodes too: six Latin-1 letters
  // here, though alone their bytes would read as three Greek ones.
  EXPECT_EQ(paginateSelection("\xE9 \xCE\xAC\xCE\xB6\xCF\x89", 2, 8, 4),
            (std::vector<PrintPage>{{{50, "\xC3\x8E\xC2\xAC\xC3\x8E\xC2\xB6"}, {100, "\xC3\x8F\xC2\x89"}}}));
  // Ends inside a UTF-8 character count from its start, as the view's selection does.
  EXPECT_EQ(paginateSelection("a\xC3\xA9" "b\xC3\xA9", 2, 5, 97),
            (std::vector<PrintPage>{{{50, "\xC3\xA9" "b"}}}));
  // A byte-order mark opening a line is left out, as the view hides it; one inside the line
  // stays, also where it opens a printed line of its own.
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(paginateDocument({bom + "ab" + bom + "cd"}, 1, 1, 3),
            (std::vector<PrintPage>{{{50, "ab"}, {100, bom + "cd"}}}));
  EXPECT_EQ(paginateDocument({"ab" + bom + "cd"}, 1, 1, 2),
            (std::vector<PrintPage>{{{50, "ab"}, {100, bom + "c"}, {150, "d"}}}));
  EXPECT_EQ(paginateSelection("x\r\n" + bom + "y" + bom, 0, 12, 97),
            (std::vector<PrintPage>{{{50, "x"}, {100, "y" + bom}}}));
  EXPECT_EQ(paginateSelection(bom + "y" + bom + "z", 4, 8, 97), (std::vector<PrintPage>{{{50, bom + "z"}}}));
  // A UTF-8 line stays as it is.
  EXPECT_EQ(paginateDocument({"\xC3\xA9t\xC3\xA9"}, 1, 1, 97),
            (std::vector<PrintPage>{{{50, "\xC3\xA9t\xC3\xA9"}}}));

  // A selection of the UTF-8-looking bytes alone, and of a piece over two lines of different
  // encodings: each piece as its line.
  const std::string text = latin1 + "\r\n\xC3\xBC" "ber\r\n";
  const std::size_t piece = latin1.find('\xC3');
  EXPECT_EQ(paginateSelection(text, piece, piece + 2, 97),
            (std::vector<PrintPage>{{{50, "\xC3\x83\xC2\xA9"}}}));
  EXPECT_EQ(paginateSelection(text, piece, text.size(), 97),
            (std::vector<PrintPage>{{{50, "\xC3\x83\xC2\xA9\xC3\x83\xC2\xA9"}, {100, "\xC3\xBC" "ber"}}}));
}

TEST(Pagination, PagesCountPrintedLines) {
  // Short lines paginate as they always did: 59 to a page.
  const std::vector<std::string> shortLines = numberedLines(150);
  EXPECT_EQ(printedLineCount(shortLines, Columns), 150);
  EXPECT_EQ(printPageRange(printedLineCount(shortLines, Columns)), (PrintPageRange{1, 3}));
  // 40 lines of 250 characters print as 120 lines: three pages, not one.
  const std::vector<std::string> wide(40, std::string(250, 'w'));
  EXPECT_EQ(printedLineCount(wide, Columns), 120);
  EXPECT_EQ(printPageRange(printedLineCount(wide, Columns)), (PrintPageRange{1, 3}));
  const auto pages = paginateDocument(wide, 1, 3, Columns);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 59u);
  EXPECT_EQ(pages[2].size(), 2u);
  // A page range counts printed lines too: page 2 begins with the 60th printed line, the
  // last part of the 20th line.
  const auto second = paginateDocument(wide, 2, 2, Columns);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].front(), (PrintLine{50, std::string(56, 'w')}));
  EXPECT_EQ(second[0][1], (PrintLine{100, std::string(97, 'w')}));
}

TEST(Pagination, ASelectedLineWiderThanThePageGoesOnOver) {
  EXPECT_EQ(paginateSelection(std::string(150, 's') + "\r\nt", Columns),
            (std::vector<PrintPage>{{{50, std::string(97, 's')}, {100, std::string(53, 's')}, {150, "t"}}}));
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
    EXPECT_EQ(paginateSelection(c.selected, Columns), c.pages);
  }

  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "s" + std::to_string(i) + "\r\n";
  const auto pages = paginateSelection(sixty, Columns);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 59u);
  EXPECT_EQ(pages[1], (PrintPage{{50, "s60"}}));
}

}  // namespace
