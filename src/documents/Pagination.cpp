#include "documents/Pagination.h"

#include <algorithm>

#include "platform/system/TextCut.h"

namespace {
// Fills pages line by line: a position counter from 1, the page ejected when it reaches 60.
class PageFiller {
 public:
  // A line takes the next position; drawn when draw is set (an empty line draws nothing).
  // True when that ejected a page.
  bool place(std::string_view text, bool draw) {
    if (draw && !text.empty())
      current_.push_back({printing::LineSpacing * position_, std::string(text)});
    ++position_;
    if (position_ <= printing::LinesPerPage) return false;
    position_ = 1;
    if (draw) pages_.push_back(std::move(current_));
    current_.clear();
    return true;
  }

  // The page in progress is ejected at the end when anything took a place on it.
  std::vector<PrintPage> finish(bool draw) {
    if (position_ != 1 && draw) pages_.push_back(std::move(current_));
    current_.clear();
    position_ = 1;
    return std::move(pages_);
  }

 private:
  int position_ = 1;
  PrintPage current_;
  std::vector<PrintPage> pages_;
};

// Where each character of a line begins: every byte of a line that is not UTF-8 (shown as
// Latin-1), the first byte of each character of one that is.
std::vector<std::size_t> characterStarts(std::string_view line, bool utf8) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!utf8 || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

// The columns a TAB at column col takes: to the next stop, no further than the page's edge
// (width, when not 0).
std::size_t tabWidth(std::size_t col, std::size_t width) {
  const std::size_t stop = (col / printing::TabColumns + 1) * printing::TabColumns;
  return (width > 0 ? std::min(stop, width) : stop) - col;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line's printed lines, as parts of the line itself.
std::vector<std::string_view> wrap(std::string_view line, bool utf8, int columns) {
  const bool hasTab = line.find('\t') != std::string_view::npos;
  if (columns <= 0 || (!hasTab && line.size() <= static_cast<std::size_t>(columns))) return {line};
  const std::vector<std::size_t> starts = characterStarts(line, utf8);
  const auto width = static_cast<std::size_t>(columns);
  std::vector<std::string_view> parts;
  std::size_t first = 0;  // index into starts of the part's first character
  for (;;) {
    // As many characters as fit the width, TABs counted from the part's start; the part
    // ends after its last blank when one is near the page's edge (in the last quarter of
    // the width), else at the edge itself. The blank stays on the first part: nothing of
    // the line is lost.
    std::size_t col = 0;
    std::size_t k = first;
    std::size_t afterBlank = 0;
    while (k < starts.size()) {
      const char c = line[starts[k]];
      // A TAB that would cross the edge goes on the next printed line whole; only one
      // that opens a part on a page narrower than a stop is cut to the page.
      const std::size_t w = c == '\t' ? tabWidth(col, 0) : 1;
      if (col + w > width && k > first) break;
      col = std::min(col + w, width);
      ++k;
      if (isBlank(c) && k > first + 1 && col > width - width / 4) afterBlank = k;
    }
    if (k == starts.size()) break;
    const std::size_t end = afterBlank != 0 ? afterBlank : k;
    parts.push_back(line.substr(starts[first], starts[end] - starts[first]));
    first = end;
  }
  parts.push_back(first < starts.size() ? line.substr(starts[first]) : std::string_view());
  return parts;
}

// The view's line around the selected byte at pos, without its line end.
std::string_view lineAround(std::string_view text, std::size_t pos) {
  const std::size_t lf = pos == 0 ? std::string_view::npos : text.rfind('\n', pos - 1);
  const std::size_t begin = lf == std::string_view::npos ? 0 : lf + 1;
  std::size_t end = std::min(text.find('\n', pos), text.size());
  if (end > begin && end < text.size() && text[end - 1] == '\r') --end;
  return text.substr(begin, end - begin);
}
}  // namespace

std::vector<std::string_view> printedLines(std::string_view line, int columns) {
  return wrap(line, isValidUtf8(line), columns);
}

std::vector<std::string_view> printedLines(std::string_view part, bool lineIsUtf8, int columns) {
  return wrap(part, lineIsUtf8, columns);
}

std::string printedText(std::string_view part, bool lineIsUtf8, int columns, bool opensLine) {
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 0;
  if (opensLine && lineIsUtf8 && part.substr(0, 3) == "\xEF\xBB\xBF") part.remove_prefix(3);
  std::string out;
  out.reserve(part.size() + 16);
  std::size_t col = 0;
  for (const char c : part) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\t') {
      const std::size_t n = tabWidth(col, width);
      out.append(n, ' ');
      col += n;
      continue;
    }
    if (lineIsUtf8) {
      out += c;
      col += (b & 0xC0) != 0x80 ? 1 : 0;
    } else {
      // Latin-1: the byte is the character's code point.
      if (b < 0x80) {
        out += c;
      } else {
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
      }
      ++col;
    }
  }
  return out;
}

int printedLineCount(const std::vector<std::string>& lines, int columns) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += printedLines(line, columns).size();
  return static_cast<int>(count);
}

PrintPageRange printPageRange(int lineCount) {
  const int q = lineCount / printing::LinesPerPage;
  const int r = lineCount % printing::LinesPerPage;
  if (q > 0) return {1, q + (r > 0 ? 1 : 0)};
  return {0, 1};
}

std::vector<PrintPage> paginateDocument(const std::vector<std::string>& lines, int firstPage,
                                        int lastPage, int columns) {
  PageFiller filler;
  int page = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The last line, when empty, is only the end of the line before it.
    if (page >= firstPage && line.empty() && i + 1 == lines.size()) break;
    // A line wider than the page goes on over as many printed lines as it needs, each taking
    // a position of its own, so nothing of it is lost past the page's edge.
    const bool utf8 = isValidUtf8(line);
    for (const std::string_view part : printedLines(line, columns)) {
      const bool opensLine = part.data() == line.data();
      if (filler.place(printedText(part, utf8, columns, opensLine), page >= firstPage)) {
        ++page;
        if (page > lastPage) return filler.finish(false);
      }
    }
  }
  // A range that starts past the document's end prints nothing, not a blank sheet.
  return filler.finish(page >= firstPage);
}

std::vector<PrintPage> paginateSelection(std::string_view selected, int columns) {
  return paginateSelection(selected, 0, selected.size(), columns);
}

std::vector<PrintPage> paginateSelection(std::string_view text, std::size_t start,
                                         std::size_t end, int columns) {
  PageFiller filler;
  // An end inside a UTF-8 character counts from that character's start, as the view's
  // selection does.
  const auto snap = [text](std::size_t pos) {
    if (pos >= text.size() || !isValidUtf8(lineAround(text, pos))) return pos;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    return pos;
  };
  end = snap(std::min(end, text.size()));
  std::size_t begin = snap(std::min(start, end));
  while (begin < end) {
    const std::size_t stop = std::min(text.find_first_of("\r\n", begin), end);
    const std::string_view line = text.substr(begin, stop - begin);
    if (!line.empty()) {
      const std::string_view whole = lineAround(text, begin);
      const bool utf8 = isValidUtf8(whole);
      for (const std::string_view part : printedLines(line, utf8, columns))
        filler.place(printedText(part, utf8, columns, part.data() == whole.data()), true);
    }
    if (stop == end) break;
    begin = text.find_first_not_of("\r\n", stop);
    if (begin == std::string_view::npos) break;
  }
  return filler.finish(true);
}
