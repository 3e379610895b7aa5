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
