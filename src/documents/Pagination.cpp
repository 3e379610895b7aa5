#include "documents/Pagination.h"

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
std::vector<std::size_t> characterStarts(std::string_view line) {
  std::vector<std::size_t> starts;
  const bool utf8 = isValidUtf8(line);
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!utf8 || (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}
}  // namespace

std::vector<std::string_view> printedLines(std::string_view line, int columns) {
  if (columns <= 0 || line.size() <= static_cast<std::size_t>(columns)) return {line};
  const std::vector<std::size_t> starts = characterStarts(line);
  const auto width = static_cast<std::size_t>(columns);
  std::vector<std::string_view> parts;
  std::size_t first = 0;  // index into starts of the part's first character
  while (starts.size() - first > width) {
    // The part ends after its last blank when one is near the page's edge (in the last
    // quarter of the width), else at the edge itself. The blank stays on the first part:
    // nothing of the line is lost.
    std::size_t end = first + width;
    for (std::size_t k = end; k > first + width - width / 4 && k > first + 1; --k) {
      if (line[starts[k - 1]] == ' ') {
        end = k;
        break;
      }
    }
    parts.push_back(line.substr(starts[first], starts[end] - starts[first]));
    first = end;
  }
  parts.push_back(line.substr(starts[first]));
  return parts;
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
    for (const std::string_view part : printedLines(line, columns)) {
      if (filler.place(part, page >= firstPage)) {
        ++page;
        if (page > lastPage) return filler.finish(false);
      }
    }
  }
  // A range that starts past the document's end prints nothing, not a blank sheet.
  return filler.finish(page >= firstPage);
}

std::vector<PrintPage> paginateSelection(std::string_view selected, int columns) {
  PageFiller filler;
  std::size_t begin = 0;
  while (begin < selected.size()) {
    const std::size_t end = selected.find_first_of("\r\n", begin);
    const std::string_view line =
        selected.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (!line.empty()) {
      for (const std::string_view part : printedLines(line, columns)) filler.place(part, true);
    }
    if (end == std::string_view::npos) break;
    begin = selected.find_first_not_of("\r\n", end);
    if (begin == std::string_view::npos) break;
  }
  return filler.finish(true);
}
