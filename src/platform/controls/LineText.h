#pragma once
// The text view's bytes and where its lines start.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textview {

constexpr std::size_t kLineEndSize = 2;  // CR LF
// Windows edit controls put tab stops every eight average characters.
constexpr int kTabColumns = 8;

// The text exactly as GetText returns it, and the offset at which each line starts. Every LF
// in it ends a line and follows that line end's CR; a CR anywhere else is a byte of its line.
class LineText {
 public:
  const std::string& bytes() const { return text_; }
  std::size_t size() const { return text_.size(); }
  std::size_t lineCount() const { return starts_.size(); }
  std::size_t lineStart(std::size_t line) const { return starts_[line]; }
  std::size_t lineEnd(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - kLineEndSize : text_.size();
  }
  std::string_view line(std::size_t line) const {
    return std::string_view(text_).substr(starts_[line], lineEnd(line) - starts_[line]);
  }
  std::size_t lineOf(std::size_t pos) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
  }
  // Line and byte column of a position; a position inside a line end counts as its line's end.
  std::pair<std::size_t, std::size_t> locate(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    const std::size_t l = lineOf(pos);
    return {l, std::min(pos, lineEnd(l)) - starts_[l]};
  }
  char byteBefore(std::size_t pos) const { return pos == 0 ? '\0' : text_[pos - 1]; }
  // Columns of the widest line seen, a TAB counting as a whole tab stop; it may stay wider
  // than the text after a deletion, which only leaves the horizontal scroll range generous.
  std::size_t widest() const { return widest_; }

  // The text must not hold a lone LF (see withCrLf).
  void append(std::string_view s);
  // Replaces [start, end) by s, which must not hold a lone LF; start and end lie outside line
  // ends, so no LF loses its CR.
  void replace(std::size_t start, std::size_t end, std::string_view s);
  void assign(std::string_view s);

 private:
  static std::size_t columns(std::string_view s);
  void reserveFor(std::size_t n);

  std::string text_;
  // Offsets fit 32 bits: a view holds a few megabytes, and the index stays half the size.
  std::vector<std::uint32_t> starts_{0};
  std::size_t widest_ = 0;
  std::size_t lastWidth_ = 0;  // columns of the last line so far
};

}  // namespace textview
