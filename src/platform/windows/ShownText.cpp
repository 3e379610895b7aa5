#include "platform/windows/ShownText.h"

#include "platform/windows/WindowSupport.h"

char16_t visibleMark(char16_t u, bool keepTab) {
  if (u < 0x20) return (u == u'\t' && keepTab) ? u : static_cast<char16_t>(0x2400 + u);
  if (u == 0x7F) return 0x2421;
  // The C1 controls have no pictures of their own; a Latin-1 text brings them in from any
  // byte 0x80 to 0x9F.
  if (u >= 0x80 && u <= 0x9F) return 0xFFFD;
  if (u < 0x061C) return u;
  switch (u) {
    // Characters of no width: spaces and joiners, and the invisible operators.
    case 0x200B:  // zero width space
    case 0x200C:  // zero width non-joiner
    case 0x200D:  // zero width joiner
    case 0x2060:  // word joiner
    case 0x2061:  // function application
    case 0x2062:  // invisible times
    case 0x2063:  // invisible separator
    case 0x2064:  // invisible plus
    case 0xFEFF:  // zero width no-break space
      return 0x2423;
    // The direction marks: harpoons pointing the way they pull the text.
    case 0x200E: return 0x21C0;  // left-to-right mark
    case 0x200F: return 0x21BC;  // right-to-left mark
    case 0x061C: return 0x21BD;  // Arabic letter mark
    // Qt breaks lines at these.
    case 0x2028:
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
      return 0xFFFD;
    // Embeddings and overrides: dashed arrows for the embeddings, double arrows for the
    // overrides, pointing the way they would turn the text; the pop as an upward arrow.
    case 0x202A: return 0x21E2;  // left-to-right embedding
    case 0x202B: return 0x21E0;  // right-to-left embedding
    case 0x202C: return 0x21E1;  // pop directional formatting
    case 0x202D: return 0x21D2;  // left-to-right override
    case 0x202E: return 0x21D0;  // right-to-left override
    // Isolates: plain arrows, and an upward one for their end.
    case 0x2066: return 0x2192;  // left-to-right isolate
    case 0x2067: return 0x2190;  // right-to-left isolate
    case 0x2068: return 0x2194;  // first strong isolate
    case 0x2069: return 0x2191;  // pop directional isolate
    default:
      return u;
  }
}

void showInvisibles(QString& text, bool keepTab, bool startsLine) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    // A byte-order mark opening a line says how the text is written, not what it says.
    if (u == 0xFEFF && i == 0 && startsLine) continue;
    const char16_t shown = visibleMark(u, keepTab);
    if (shown != u) text[i] = QChar(shown);
  }
}

QString shownServerText(std::string_view bytes) {
  QString text = decodeServerText(bytes);
  showInvisibles(text, false);
  return text;
}

QString shownMessageText(std::string_view bytes) {
  QString text = decodeServerText(bytes);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    if (u == u'\r' || u == u'\n' || (u == 0xFEFF && i == 0)) continue;
    const char16_t shown = visibleMark(u, true);
    if (shown != u) text[i] = QChar(shown);
  }
  return text;
}
