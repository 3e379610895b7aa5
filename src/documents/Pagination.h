#pragma once
// Print pagination: where each line of a document or of a selection lands on the printed
// pages. Pure functions of their input, so the layout can be checked without a printer.
//
// The layout is fixed in the printer's device units: a line at position p (1 to 59) is drawn
// at x = 0, y = 50 * p, so a page holds 59 lines from y = 50 to y = 2950.

#include <string>
#include <string_view>
#include <vector>

namespace printing {
inline constexpr int LinesPerPage = 59;
inline constexpr int LineSpacing = 50;  // device units between lines, and above the first
}  // namespace printing

// One line to draw at x = 0 and y.
struct PrintLine {
  int y = 0;
  std::string text;

  bool operator==(const PrintLine&) const = default;
};

// One page, ejected once its lines are drawn; a page may hold nothing but empty lines.
using PrintPage = std::vector<PrintLine>;

// The printed lines of one line of text on a page `columns` characters wide: the line itself
// when it fits, else parts of at most `columns` characters, each broken after a blank near
// the page's edge where there is one. Characters are counted as the line is shown (UTF-8
// where it is valid UTF-8, else one a byte). No limit for columns of 0 or less.
std::vector<std::string_view> printedLines(std::string_view line, int columns);

// The printed lines of a document given as its lines: one for each line that fits the page.
int printedLineCount(const std::vector<std::string>& lines, int columns);

// The page numbers the print dialog offers for a document of lineCount printed lines: 1 to
// the pages needed, or 0 to 1 for a document shorter than one full page.
struct PrintPageRange {
  int minPage = 0;
  int maxPage = 0;

  bool operator==(const PrintPageRange&) const = default;
};
PrintPageRange printPageRange(int lineCount);

// The pages firstPage to lastPage (counted from 1) of a document given as its lines without
// line ends, on pages `columns` characters wide. Lines of earlier pages take their places
// without being drawn; an empty line takes a place and draws nothing, except the last line,
// which takes none when empty; a line wider than the page takes a place for each of its
// printed lines.
std::vector<PrintPage> paginateDocument(const std::vector<std::string>& lines, int firstPage,
                                        int lastPage, int columns);

// The pages of a selection: its text is cut into lines at runs of CR and LF, so empty lines
// take no place; the last line is printed even without a line break after it. Lines wider
// than the page go on over as many printed lines as they need.
std::vector<PrintPage> paginateSelection(std::string_view selected, int columns);
