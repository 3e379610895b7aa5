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

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  auto continues = [&](const unsigned char* q, unsigned char low, unsigned char high) {
    return q < end && *q >= low && *q <= high;
  };
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const unsigned char lead = *p;
    // The second byte's range rules out overlong forms (E0, F0), surrogates (ED) and code
    // points above U+10FFFF (F4); every further byte is a plain continuation byte.
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (!continues(p + 1, low, high)) return false;
    for (int i = 2; i < length; ++i)
      if (!continues(p + i, 0x80, 0xBF)) return false;
    p += length;
  }
  return true;
}
