#include "platform/controls/LineCoding.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>

#include "platform/windows/ShownText.h"

namespace textview {

namespace {

std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

QString decodePart(std::string_view raw, std::string_view part) {
  const auto size = static_cast<qsizetype>(part.size());
  // A byte-order mark opening a line stays in it as U+FEFF (QString::fromUtf8 would drop it):
  // every shown column must stand for the bytes the column conversions count.
  if (isValidUtf8(raw)) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                  QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(part.data(), size));
  }
  return QString::fromLatin1(part.data(), size);
}

QString decodeLine(std::string_view raw) {
  QString s = decodePart(raw, raw);
  // Qt would turn CR and a few separators into line breaks of its own, most control bytes
  // show as nothing, and direction overrides would reorder the text: each shows as a mark
  // of its own instead, so the widget's lines stay our lines, one column a character.
  showInvisibles(s, true);
  return s;
}

std::string encodeLine(const QString& text, bool wasLatin1) {
  if (wasLatin1) {
    const bool fits =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (fits) {
      const QByteArray bytes = text.toLatin1();
      std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      if (!isValidUtf8(out)) return out;
    }
  }
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int byteToShownColumn(std::string_view raw, std::size_t byteCol) {
  byteCol = std::min(byteCol, raw.size());
  if (!isValidUtf8(raw)) return static_cast<int>(byteCol);
  int units = 0;
  std::size_t i = 0;
  while (i < byteCol) {
    const std::size_t len = utf8SequenceLength(static_cast<unsigned char>(raw[i]));
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

std::size_t shownToByteColumn(std::string_view raw, int shownCol) {
  if (shownCol <= 0) return 0;
  if (!isValidUtf8(raw)) return std::min(static_cast<std::size_t>(shownCol), raw.size());
  int units = 0;
  std::size_t i = 0;
  while (i < raw.size() && units < shownCol) {
    const std::size_t len = utf8SequenceLength(static_cast<unsigned char>(raw[i]));
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return i;
}


bool hasLoneLf(char prev, std::string_view text) {
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    if ((i == 0 ? prev : text[i - 1]) != '\r') return true;
  return false;
}

std::string withCrLf(char prev, std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 ? prev : text[i - 1]) != '\r') out += '\r';
    out += text[i];
  }
  return out;
}


QString normalisedBreaks(QString t) {
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(u'\r'), QChar(u'\n'));
  t.replace(QChar(QChar::ParagraphSeparator), QChar(u'\n'));
  t.replace(QChar(QChar::LineSeparator), QChar(u'\n'));
  return t;
}

}  // namespace textview
