#include "platform/system/TextCut.h"

std::size_t utf8CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto isContinuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (!isContinuation(limit)) return limit;  // the cut falls between two characters
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    if (isContinuation(limit - back)) continue;
    const unsigned char lead = byte(limit - back);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length <= back) return limit;  // no sequence spans the cut
    // Only a sequence that really completes past the cut counts; stray bytes are cut as bytes.
    for (std::size_t i = limit; i < limit - back + length; ++i)
      if (i >= text.size() || !isContinuation(i)) return limit;
    return limit - back;
  }
  return limit;
}

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}
