// Telling UTF-8 from Latin-1.

#include <gtest/gtest.h>

#include <string>

#include "platform/system/TextCut.h"

namespace {

// Which server text is read as UTF-8 and which as Latin-1: the forms a strict decoder must
// refuse, and the edges it must take.
TEST(TextCut, OnlyStrictUtf8CountsAsUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII with a NUL", std::string("a\0b", 3), true},
      {"two-, three- and four-byte characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"the last code point", "\xf4\x8f\xbf\xbf", true},
      {"Latin-1 e acute", "caf\xe9", false},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong three-byte", "\xe0\x80\xaf", false},
      {"overlong four-byte", "\xf0\x8f\xbf\xbf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"a sequence cut short at the end", "ab\xe2\x82", false},
      {"a lone continuation byte", "\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.utf8) << c.name;
}

}  // namespace
