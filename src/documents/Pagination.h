#pragma once
// Print pagination: where each line of a document or of a selection lands on the printed
// pages. Pure functions of their input, so the layout can be checked without a printer.
//
// The layout is fixed in the printer's device units: a line at position p (1 to 59) is drawn
// at x = 0, y = 50 * p, so a page holds 59 lines from y = 50 to y = 2950.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace printing {
inline constexpr int LinesPerPage = 59;
inline constexpr int LineSpacing = 50;  // device units between lines, and above the first
}  // namespace printing

// One line to draw at x = 0 and y, in UTF-8 and without TABs.
struct PrintLine {
  int y = 0;
  std::string text;

  bool operator==(const PrintLine&) const = default;
};

// One page, ejected once its lines are drawn; a page may hold nothing but empty lines.
using PrintPage = std::vector<PrintLine>;

namespace printing {
// Tab stops every eight characters, as in the text view.
inline constexpr int TabColumns = 8;
}  // namespace printing

// The printed lines of one line of text on a page `columns` characters wide: the line itself
// when it fits, else parts of at most `columns` characters, each broken after a blank (or a
// TAB) near the page's edge where there is one. Characters are counted as the line is shown
// (UTF-8 where it is valid UTF-8, else one a byte), a TAB as the blanks to the next stop from
// the start of its part; a TAB that would cross the edge begins the next part. No limit for
// columns of 0 or less.
std::vector<std::string_view> printedLines(std::string_view line, int columns);
// The same for a part of a line (a selected piece), counted as its whole line decodes.
std::vector<std::string_view> printedLines(std::string_view part, bool lineIsUtf8, int columns);

// A part of a line as it goes on paper: its characters decoded as the whole line is (UTF-8
// where the line is valid UTF-8, else Latin-1) and written in UTF-8, each TAB made the
// blanks to the next stop from the part's start (no further than `columns`, when positive).
// A byte-order mark opening the line (opensLine: the part begins its line) says how the line
// is written and is left out, as the view hides it; any other U+FEFF stays, to show its mark.
std::string printedText(std::string_view part, bool lineIsUtf8, int columns, bool opensLine = false);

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
// The same for the selection [start, end) of a view's text (lines ended by CR LF): each
// selected piece prints as the whole line it is part of decodes.
std::vector<PrintPage> paginateSelection(std::string_view text, std::size_t start,
                                         std::size_t end, int columns);
