#pragma once
// Telling UTF-8 text from Latin-1 and control characters from text, and cutting server or
// user text to a byte limit without splitting a UTF-8 character.

#include <cstddef>
#include <string_view>

// The length at most limit at which text may be cut. A cut that would fall inside a valid
// UTF-8 sequence moves back to that sequence's first byte, so the kept part stays valid
// UTF-8 where it was; bytes that are not UTF-8 (Latin-1 text) are cut as plain bytes.
std::size_t utf8CutPoint(std::string_view text, std::size_t limit);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Server text that is
// not is shown as Latin-1.
bool isValidUtf8(std::string_view text);

// A C0 control character or DEL: a byte that shows as nothing, moves the text about, or ends
// a line or a field where text is passed on.
constexpr bool isControlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}
