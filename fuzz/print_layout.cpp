// A document from a server laid out for the printer, on pages as wide as the input says.
// Every line's printed parts put together are the line, none wider than the page (a TAB
// counted to its stop) nor cut inside a UTF-8 character; each part goes on paper as its
// line's characters, decoded as the whole line is, in UTF-8, every TAB made blanks up to a
// stop, a line's opening byte-order mark left out; the pages hold those parts, in order, one
// to a position; a run of pages printed alone is those pages of the whole document; and a
// selection prints its lines, each piece as its whole line decodes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "documents/Pagination.h"
#include "platform/system/TextCut.h"

namespace {

constexpr std::size_t kStop = 8;

// The characters of part as code points, decoded as UTF-8 or as Latin-1.
std::vector<char32_t> codePoints(std::string_view part, bool utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < part.size();) {
    const auto lead = static_cast<unsigned char>(part[i]);
    if (!utf8 || lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    const std::size_t len = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < len && i + k < part.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(part[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Columns of a part on paper: a character each, a TAB to the next stop from the part's start.
std::size_t printedWidth(std::string_view part, bool utf8) {
  std::size_t col = 0;
  for (const char32_t c : codePoints(part, utf8)) col = c == U'\t' ? (col / kStop + 1) * kStop : col + 1;
  return col;
}

std::vector<std::string> documentLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) return lines;
    text.remove_prefix(lf + 1);
  }
}

// What a part draws must be its characters in order, in UTF-8, each TAB made one blank or
// more that end at a stop (or at the edge of a page narrower than a stop), nothing else.
void checkDrawn(std::string_view part, bool utf8, int columns, bool opensLine, const std::string& drawn) {
  require(isValidUtf8(drawn), "a printed line goes on paper in UTF-8");
  std::vector<char32_t> want = codePoints(part, utf8);
  // A byte-order mark opening a line is left out, as the view hides it.
  if (opensLine && utf8 && !want.empty() && want.front() == 0xFEFF) want.erase(want.begin());
  const std::vector<char32_t> got = codePoints(drawn, true);
  std::size_t g = 0;
  for (const char32_t c : want) {
    if (c != U'\t') {
      require(g < got.size() && got[g] == c, "a printed line shows its line's characters as the line decodes");
      ++g;
      continue;
    }
    const std::size_t from = g;
    while (g < got.size() && got[g] == U' ' && (g == from || g % kStop != 0) &&
           (columns <= 0 || g < static_cast<std::size_t>(columns)))
      ++g;
    require(g > from, "a TAB takes a blank at least");
    require(g % kStop == 0 || (columns > 0 && g == static_cast<std::size_t>(columns)),
            "a TAB's blanks end at a stop");
  }
  require(g == got.size(), "a printed line draws nothing more than its line");
}

void checkParts(std::string_view line, int columns) {
  const std::vector<std::string_view> parts = printedLines(line, columns);
  require(!parts.empty(), "every line takes a printed line");
  const bool utf8 = isValidUtf8(line);
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    joined += part;
    const std::size_t width = printedWidth(part, utf8);
    // Only a TAB alone on a page narrower than a stop is cut to the page.
    if (columns > 0 && part != "\t")
      require(width <= static_cast<std::size_t>(columns), "no printed line is wider than the page");
    if (utf8) require(isValidUtf8(part), "no printed line is cut inside a character");
    checkDrawn(part, utf8, columns, i == 0, printedText(part, utf8, columns, i == 0));
    if (i + 1 < parts.size()) {
      require(!part.empty(), "a line goes on over printed lines that hold something");
      const bool atEdge = width == static_cast<std::size_t>(columns);
      const bool afterBlank = part.back() == ' ' || part.back() == '\t';
      const bool tabNext = parts[i + 1].front() == '\t' &&
                           (width / kStop + 1) * kStop > static_cast<std::size_t>(columns);
      require(atEdge || afterBlank || tabNext,
              "a line is broken at the page's edge, after a blank, or before a TAB that would cross the edge");
    }
  }
  require(joined == line, "nothing of a line is lost or added");
}

// What the pages draw, in order, with the page each is on.
struct Drawn {
  std::size_t page;
  int y;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> drawn(const std::vector<PrintPage>& pages, std::size_t firstPage) {
  std::vector<Drawn> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    int lastY = 0;
    for (const PrintLine& line : pages[p]) {
      require(line.y > lastY && line.y % printing::LineSpacing == 0 &&
                  line.y <= printing::LineSpacing * printing::LinesPerPage,
              "lines are drawn down the page at their positions");
      require(!line.text.empty(), "an empty line draws nothing");
      lastY = line.y;
      out.push_back({firstPage + p, line.y, line.text});
    }
  }
  return out;
}

// Whether the whole line (between LFs, without its CR) around byte pos of text is UTF-8.
bool lineIsUtf8(std::string_view text, std::size_t pos) {
  const std::size_t lf = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
  const std::size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
  std::size_t end = std::min(text.find('\n', pos), text.size());
  if (end > begin && end < text.size() && text[end - 1] == '\r') --end;
  return isValidUtf8(text.substr(begin, end - begin));
}

// The lines a selection [start, end) of text prints: its pieces between runs of CR and LF,
// empty ones left out, each piece's parts checked as they go on paper.
std::vector<std::string> selectedLines(std::string_view text, std::size_t start, std::size_t end,
                                       int columns) {
  std::vector<std::string> selected;
  std::size_t begin = start;
  while (begin <= end) {
    const std::size_t stop = std::min(text.find_first_of("\r\n", begin), end);
    const std::string_view piece = text.substr(begin, stop - begin);
    if (!piece.empty()) {
      const bool utf8 = lineIsUtf8(text, begin);
      const bool atLineStart = begin == 0 || text[begin - 1] == '\n';
      bool first = true;
      for (const std::string_view part : printedLines(piece, utf8, columns)) {
        const bool opensLine = first && atLineStart;
        first = false;
        const std::string onPaper = printedText(part, utf8, columns, opensLine);
        checkDrawn(part, utf8, columns, opensLine, onPaper);
        if (!onPaper.empty()) selected.push_back(onPaper);
      }
    }
    begin = stop + 1;
  }
  return selected;
}

std::vector<std::string> printedOf(const std::vector<PrintPage>& pages) {
  std::vector<std::string> printed;
  for (const PrintPage& page : pages)
    for (const PrintLine& line : page) printed.push_back(line.text);
  return printed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int columns = in.ConsumeIntegralInRange<int>(-1, 120);
  const int first = in.ConsumeIntegralInRange<int>(1, 6);
  const int last = in.ConsumeIntegralInRange<int>(first, 8);
  const std::size_t selStart = in.ConsumeIntegral<std::uint16_t>();
  const std::size_t selLength = in.ConsumeIntegral<std::uint16_t>();
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::vector<std::string> lines = documentLines(text);

  // Where each printed line of the whole document goes: one position after another, 59 to a
  // page; the last line, when empty, only ends the one before it.
  std::vector<Drawn> expected;
  std::size_t position = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    checkParts(lines[i], columns);
    if (lines[i].empty() && i + 1 == lines.size()) break;
    const bool utf8 = isValidUtf8(lines[i]);
    bool opensLine = true;
    for (const std::string_view part : printedLines(lines[i], columns)) {
      const std::size_t page = position / printing::LinesPerPage + 1;
      const int y = printing::LineSpacing * static_cast<int>(position % printing::LinesPerPage + 1);
      const std::string onPaper = printedText(part, utf8, columns, opensLine);
      opensLine = false;
      if (!onPaper.empty()) expected.push_back({page, y, onPaper});
      ++position;
    }
  }
  const std::vector<PrintPage> whole = paginateDocument(lines, 1, INT_MAX, columns);
  require(whole.size() == (position + printing::LinesPerPage - 1) / printing::LinesPerPage,
          "the document takes the pages its printed lines fill");
  require(drawn(whole, 1) == expected, "the pages draw every printed line at its position");

  std::vector<Drawn> inRange;
  for (const Drawn& d : expected)
    if (d.page >= static_cast<std::size_t>(first) && d.page <= static_cast<std::size_t>(last))
      inRange.push_back(d);
  const std::vector<PrintPage> some = paginateDocument(lines, first, last, columns);
  require(drawn(some, static_cast<std::size_t>(first)) == inRange,
          "a run of pages prints as those pages of the whole document");

  // A selection prints its lines, empty ones left out: the whole text, and a piece of it.
  require(printedOf(paginateSelection(text, columns)) == selectedLines(text, 0, text.size(), columns),
          "a selection prints its lines and none of its line breaks");
  // The view never selects part of a character: an end inside one counts from its start.
  const auto snap = [&text](std::size_t pos) {
    if (pos >= text.size() || !lineIsUtf8(text, pos)) return pos;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    return pos;
  };
  const std::size_t start = snap(std::min(selStart, text.size()));
  const std::size_t end = std::max(start, snap(std::min(start + selLength, text.size())));
  require(printedOf(paginateSelection(text, start, end, columns)) == selectedLines(text, start, end, columns),
          "a selected piece prints as its whole line decodes");
  return 0;
}
