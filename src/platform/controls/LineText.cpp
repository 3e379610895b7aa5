#include "platform/controls/LineText.h"

#include <cstring>

#include "platform/windows/PlatformState.h"

namespace textview {

namespace {

// Below this the text grows as strings do; above it the buffer takes the whole capacity at
// once. Pages not written yet cost no memory, and a streaming document is never copied into a
// bigger buffer.
constexpr std::size_t kSmallText = 64 * 1024;

}  // namespace

void LineText::append(std::string_view s) {
  reserveFor(text_.size() + s.size());
  const std::size_t base = text_.size();
  text_.append(s);
  std::size_t from = 0;
  for (;;) {
    const void* hit = std::memchr(s.data() + from, '\n', s.size() - from);
    if (hit == nullptr) break;
    const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
    lastWidth_ += columns(s.substr(from, lf - from));
    widest_ = std::max(widest_, lastWidth_);
    lastWidth_ = 0;
    starts_.push_back(static_cast<std::uint32_t>(base + lf + 1));
    from = lf + 1;
  }
  lastWidth_ += columns(s.substr(from));
  widest_ = std::max(widest_, lastWidth_);
}

void LineText::replace(std::size_t start, std::size_t end, std::string_view s) {
  if (start == text_.size() && end == start) {
    append(s);
    return;
  }
  const std::size_t firstLine = lineOf(start);
  reserveFor(text_.size() - (end - start) + s.size());
  text_.replace(start, end - start, s);
  // Lines that began inside the replaced bytes (or right after them) are gone.
  auto lo = std::upper_bound(starts_.begin(), starts_.end(), start);
  const auto hi = std::upper_bound(lo, starts_.end(), end);
  const auto at = lo - starts_.begin();
  starts_.erase(lo, hi);
  std::vector<std::uint32_t> fresh;
  for (std::size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', i + 1))
    fresh.push_back(static_cast<std::uint32_t>(start + i + 1));
  starts_.insert(starts_.begin() + at, fresh.begin(), fresh.end());
  const auto removed = static_cast<std::uint32_t>(end - start);
  const auto added = static_cast<std::uint32_t>(s.size());
  for (auto it = starts_.begin() + at + static_cast<std::ptrdiff_t>(fresh.size());
       it != starts_.end(); ++it)
    *it = *it - removed + added;
  const std::size_t lastChanged = firstLine + fresh.size();
  for (std::size_t l = firstLine; l <= lastChanged; ++l)
    widest_ = std::max(widest_, columns(line(l)));
  if (lastChanged + 1 == starts_.size()) lastWidth_ = columns(line(lastChanged));
}

void LineText::assign(std::string_view s) {
  text_.clear();
  starts_.assign(1, 0);
  widest_ = lastWidth_ = 0;
  append(s);
}

std::size_t LineText::columns(std::string_view s) {
  return s.size() + (kTabColumns - 1) * static_cast<std::size_t>(std::count(s.begin(), s.end(), '\t'));
}

void LineText::reserveFor(std::size_t n) {
  if (n <= text_.capacity() || n <= kSmallText) return;
  text_.reserve(std::max({n, platformState().editCapacity, text_.capacity() * 2}));
}

}  // namespace textview
