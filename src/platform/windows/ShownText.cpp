#include "platform/windows/ShownText.h"

#include "platform/windows/WindowSupport.h"

char16_t visibleMark(char16_t u, bool keepTab) {
  if (u < 0x20) return (u == u'\t' && keepTab) ? u : static_cast<char16_t>(0x2400 + u);
  if (u == 0x7F) return 0x2421;
  if (u < 0x2028) return u;
  switch (u) {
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

void showInvisibles(QString& text, bool keepTab) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    const char16_t shown = visibleMark(u, keepTab);
    if (shown != u) c = QChar(shown);
  }
}

QString shownServerText(std::string_view bytes) {
  QString text = decodeServerText(bytes);
  showInvisibles(text, false);
  return text;
}

QString shownMessageText(std::string_view bytes) {
  QString text = decodeServerText(bytes);
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n') continue;
    const char16_t shown = visibleMark(u, true);
    if (shown != u) c = QChar(shown);
  }
  return text;
}
