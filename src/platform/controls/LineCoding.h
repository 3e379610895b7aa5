#pragma once
// How a line of the text view's bytes is shown and written back: decoded as UTF-8 where the
// line is valid UTF-8, else as Latin-1, and columns counted in bytes of the line or in UTF-16
// units of what it shows.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textview {

// The characters of part, a piece of the line raw on character boundaries, decoded as the
// whole line is: UTF-8 where the line is valid UTF-8, else Latin-1.
QString decodePart(std::string_view raw, std::string_view part);
// The line as the screen shows it, every hidden character as its mark.
QString decodeLine(std::string_view raw);
// The characters of a line the user edited back to bytes: a Latin-1 line stays Latin-1
// while its characters fit and its bytes would not read as UTF-8, so the untouched part
// keeps its bytes; otherwise the line is written in UTF-8.
std::string encodeLine(const QString& text, bool wasLatin1);

// Column conversions between bytes of a raw line and UTF-16 units of its shown text.
int byteToShownColumn(std::string_view raw, std::size_t byteCol);
std::size_t shownToByteColumn(std::string_view raw, int shownCol);

// Whether text holds an LF without a CR before it (prev: the byte before the text, 0 for none).
bool hasLoneLf(char prev, std::string_view text);
// The text with every lone LF made a CR LF.
std::string withCrLf(char prev, std::string_view text);
// Line breaks of any kind (CR LF, CR, the Unicode separators) made LF.
QString normalisedBreaks(QString t);

// Splits text at sep.
template <class Text, class Char>
std::vector<Text> splitAt(const Text& text, Char sep) {
  std::vector<Text> parts;
  std::size_t from = 0;
  for (;;) {
    const auto at = text.indexOf(sep, static_cast<qsizetype>(from));
    if (at < 0) {
      parts.push_back(text.mid(static_cast<qsizetype>(from)));
      return parts;
    }
    parts.push_back(text.mid(static_cast<qsizetype>(from), at - static_cast<qsizetype>(from)));
    from = static_cast<std::size_t>(at) + 1;
  }
}

}  // namespace textview
