// A document from a server laid out for the printer, on pages as wide as the input says.
// Every line's printed parts put together are the line, none wider than the page nor cut
// inside a UTF-8 character; the pages hold those parts, in order, one to a position; and a
// run of pages printed alone is those pages of the whole document.

#include <fuzzer/FuzzedDataProvider.h>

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

// Characters as the printout shows them: UTF-8 where the line is valid UTF-8, else one a byte.
std::size_t shownLength(std::string_view part, bool utf8) {
  if (!utf8) return part.size();
  std::size_t n = 0;
  for (const char c : part) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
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

void checkParts(std::string_view line, int columns) {
  const std::vector<std::string_view> parts = printedLines(line, columns);
  require(!parts.empty(), "every line takes a printed line");
  const bool utf8 = isValidUtf8(line);
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    joined += part;
    if (columns > 0)
      require(shownLength(part, utf8) <= static_cast<std::size_t>(columns),
              "no printed line is wider than the page");
    if (utf8) require(isValidUtf8(part), "no printed line is cut inside a character");
    if (i + 1 < parts.size()) {
      require(!part.empty(), "a line goes on over printed lines that hold something");
      require(shownLength(part, utf8) == static_cast<std::size_t>(columns) || part.back() == ' ',
              "a line is broken at the page's edge or after a blank");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int columns = in.ConsumeIntegralInRange<int>(-1, 120);
  const int first = in.ConsumeIntegralInRange<int>(1, 6);
  const int last = in.ConsumeIntegralInRange<int>(first, 8);
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::vector<std::string> lines = documentLines(text);

  // Where each printed line of the whole document goes: one position after another, 59 to a
  // page; the last line, when empty, only ends the one before it.
  std::vector<Drawn> expected;
  std::size_t position = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    checkParts(lines[i], columns);
    if (lines[i].empty() && i + 1 == lines.size()) break;
    for (const std::string_view part : printedLines(lines[i], columns)) {
      const std::size_t page = position / printing::LinesPerPage + 1;
      const int y = printing::LineSpacing * static_cast<int>(position % printing::LinesPerPage + 1);
      if (!part.empty()) expected.push_back({page, y, std::string(part)});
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

  // A selection prints its lines, empty ones left out.
  std::vector<std::string> selected;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    if (!line.empty())
      for (const std::string_view part : printedLines(line, columns))
        if (!part.empty()) selected.emplace_back(part);
    begin = end + 1;
  }
  std::vector<std::string> printed;
  for (const PrintPage& page : paginateSelection(text, columns))
    for (const PrintLine& line : page) printed.push_back(line.text);
  require(printed == selected, "a selection prints its lines and none of its line breaks");
  return 0;
}
