#include "documents/Pagination.h"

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
}  // namespace

PrintPageRange printPageRange(int lineCount) {
  const int q = lineCount / printing::LinesPerPage;
  const int r = lineCount % printing::LinesPerPage;
  if (q > 0) return {1, q + (r > 0 ? 1 : 0)};
  return {0, 1};
}

std::vector<PrintPage> paginateDocument(const std::vector<std::string>& lines, int firstPage,
                                        int lastPage) {
  PageFiller filler;
  int page = 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool printing = page >= firstPage;
    // The last line, when empty, is only the end of the line before it.
    if (printing && line.empty() && i + 1 == lines.size()) break;
    // Every line is printed whole, however long: a long line is cut off at the page's edge
    // rather than dropped from the printout.
    if (filler.place(line, printing)) {
      ++page;
      if (page > lastPage) return filler.finish(false);
    }
  }
  // A range that starts past the document's end prints nothing, not a blank sheet.
  return filler.finish(page >= firstPage);
}

std::vector<PrintPage> paginateSelection(std::string_view selected) {
  PageFiller filler;
  std::size_t begin = 0;
  while (begin < selected.size()) {
    const std::size_t end = selected.find_first_of("\r\n", begin);
    const std::string_view line =
        selected.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (!line.empty()) filler.place(line, true);
    if (end == std::string_view::npos) break;
    begin = selected.find_first_not_of("\r\n", end);
    if (begin == std::string_view::npos) break;
  }
  return filler.finish(true);
}
