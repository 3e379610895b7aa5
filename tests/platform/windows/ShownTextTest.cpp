// Characters that would disguise a text show as visible marks.

#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "platform/windows/ShownText.h"

namespace {

TEST(ShownText, EveryInvisibleOrReorderingCharacterHasAMarkOfItsOwn) {
  const struct {
    const char* name;
    char16_t in;
    char16_t inDocument;  // TAB kept
    char16_t inLine;      // TAB shown too
  } cases[] = {
      {"letter", u'a', u'a', u'a'},
      {"blank", u' ', u' ', u' '},
      {"NUL", 0x00, 0x2400, 0x2400},
      {"BEL", 0x07, 0x2407, 0x2407},
      {"BS", 0x08, 0x2408, 0x2408},
      {"TAB", 0x09, 0x09, 0x2409},
      {"CR", 0x0D, 0x240D, 0x240D},
      {"ESC", 0x1B, 0x241B, 0x241B},
      {"DEL", 0x7F, 0x2421, 0x2421},
      {"line separator", 0x2028, 0xFFFD, 0xFFFD},
      {"left-to-right embedding", 0x202A, 0x21E2, 0x21E2},
      {"right-to-left embedding", 0x202B, 0x21E0, 0x21E0},
      {"pop directional formatting", 0x202C, 0x21E1, 0x21E1},
      {"left-to-right override", 0x202D, 0x21D2, 0x21D2},
      {"right-to-left override", 0x202E, 0x21D0, 0x21D0},
      {"left-to-right isolate", 0x2066, 0x2192, 0x2192},
      {"right-to-left isolate", 0x2067, 0x2190, 0x2190},
      {"first strong isolate", 0x2068, 0x2194, 0x2194},
      {"pop directional isolate", 0x2069, 0x2191, 0x2191},
      {"first C1 control", 0x80, 0xFFFD, 0xFFFD},
      {"next line (C1)", 0x85, 0xFFFD, 0xFFFD},
      {"last C1 control", 0x9F, 0xFFFD, 0xFFFD},
      {"no-break space after the C1 controls", 0xA0, 0xA0, 0xA0},
      {"Arabic letter mark", 0x061C, 0x21BD, 0x21BD},
      {"zero width space", 0x200B, 0x2423, 0x2423},
      {"zero width non-joiner", 0x200C, 0x2423, 0x2423},
      {"zero width joiner", 0x200D, 0x2423, 0x2423},
      {"left-to-right mark", 0x200E, 0x21C0, 0x21C0},
      {"right-to-left mark", 0x200F, 0x21BC, 0x21BC},
      {"hyphen after the marks", 0x2010, 0x2010, 0x2010},
      {"word joiner", 0x2060, 0x2423, 0x2423},
      {"invisible plus", 0x2064, 0x2423, 0x2423},
      {"zero width no-break space", 0xFEFF, 0x2423, 0x2423},
      {"e acute", 0xE9, 0xE9, 0xE9},
      {"Hebrew letter", 0x05D0, 0x05D0, 0x05D0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visibleMark(c.in, true), c.inDocument);
    EXPECT_EQ(visibleMark(c.in, false), c.inLine);
  }
}

TEST(ShownText, ServerLinesShowEachMarkInPlaceOfItsCharacter) {
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"override that would turn a name round", "report\xe2\x80\xaetxt.exe",
       QStringLiteral(u"report\u21D0txt.exe")},
      {"terminal escape", "\x1b[31mred\x07", QStringLiteral(u"\u241B[31mred\u2407")},
      {"TAB in a title", "a\tb", QStringLiteral(u"a\u2409b")},
      // Read as Latin-1 the isolate's bytes are three characters, one of them a C1 control.
      {"isolate in Latin-1 text", "caf\xe9\xe2\x81\xa6", QStringLiteral(u"caf\u00E9\u00E2\uFFFD\u00A6")},
      {"plain UTF-8", "na\xc3\xafve", QStringLiteral(u"na\u00EFve")},
      {"C1 control from a Latin-1 name", "caf\xe9\x85", QStringLiteral(u"caf\u00E9\uFFFD")},
      {"right-to-left mark", "a\xe2\x80\x8f" "b", QStringLiteral(u"a\u21BCb")},
      {"zero width space in a name", "pay\xe2\x80\x8bpal", QStringLiteral(u"pay\u2423pal")},
      {"no-break space of no width inside", "a\xef\xbb\xbf" "b", QStringLiteral(u"a\u2423b")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownServerText(c.bytes), c.shown);
  }
}

TEST(ShownText, MessagesKeepTheirLayoutAndShowEveryOtherMark) {
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"line ends and TABs lay the message out", "log in as\tguest\r\n",
       QStringLiteral(u"log in as\tguest\r\n")},
      {"an override in a login name", "log in as \xe2\x80\xaenimda\r\n",
       QStringLiteral(u"log in as \u21D0nimda\r\n")},
      {"a terminal escape", "\x1b[2Jguest", QStringLiteral(u"\u241B[2Jguest")},
      {"a direction mark and a C1 control", "\xe2\x80\x8fguest\r\n\xc2\x9b",
       QStringLiteral(u"\u21BCguest\r\n\uFFFD")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownMessageText(c.bytes), c.shown);
  }
}

TEST(ShownText, AByteOrderMarkOpeningALineStaysAndAnyOtherShows) {
  const struct {
    const char* name;
    QString text;
    bool startsLine;
    QString shown;
  } cases[] = {
      {"opening a line", QStringLiteral(u"\uFEFFtext"), true, QStringLiteral(u"\uFEFFtext")},
      {"opening a piece inside a line", QStringLiteral(u"\uFEFFtext"), false,
       QStringLiteral(u"\u2423text")},
      {"after the first character", QStringLiteral(u"t\uFEFFext"), true, QStringLiteral(u"t\u2423ext")},
      {"a second one", QStringLiteral(u"\uFEFF\uFEFF"), true, QStringLiteral(u"\uFEFF\u2423")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text = c.text;
    showInvisibles(text, true, c.startsLine);
    EXPECT_EQ(text, c.shown);
  }
}

}  // namespace
