#include "platform/dialogs/FieldValidator.h"

#include <QLineEdit>
#include <QStringDecoder>
#include <algorithm>

#include "platform/system/TextCut.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"

namespace {

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

qsizetype firstLineEnd(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (isLineEnd(text.at(i))) return i;
  return -1;
}

qsizetype utf8Size(QStringView text) { return text.toUtf8().size(); }

// The UTF-8 bytes of the character at i; width is set to the UTF-16 units it takes. A lone
// surrogate counts as the three bytes of the replacement character it is written as.
qsizetype characterBytes(const QString& text, qsizetype i, qsizetype& width) {
  const char16_t u = text.at(i).unicode();
  width = 1;
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
      QChar::isLowSurrogate(text.at(i + 1).unicode())) {
    width = 2;
    return 4;
  }
  return 3;
}

bool isUtf8(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString ignored = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !utf8.hasError();
}

struct Fitted {
  std::string bytes;
  QString text;
};

Fitted fit(std::string_view proposed, std::size_t limit, FieldTabs tabs) {
  Fitted f{std::string(proposed), {}};
  for (char& c : f.bytes)
    if (c == '\r' || c == '\n' || (c == '\t' && tabs == FieldTabs::AsBlanks)) c = ' ';
  if (isUtf8(f.bytes)) {
    f.bytes.resize(utf8CutPoint(f.bytes, limit));
    f.text = decodeServerText(f.bytes);
    return f;
  }
  // Latin-1: one byte a character as stored, up to two once an edit makes it UTF-8.
  std::size_t kept = 0;
  std::size_t asUtf8 = 0;
  for (const char c : f.bytes) {
    const std::size_t width = static_cast<unsigned char>(c) < 0x80 ? 1 : 2;
    if (asUtf8 + width > limit) break;
    asUtf8 += width;
    ++kept;
  }
  f.bytes.resize(kept);
  f.text = QString::fromLatin1(f.bytes.data(), static_cast<qsizetype>(f.bytes.size()));
  return f;
}

}  // namespace

FieldValidator::FieldValidator(std::size_t byteLimit, FieldTabs tabs, QLineEdit* edit)
    : QValidator(edit), edit_(edit), limit_(byteLimit), tabs_(tabs) {
  before_ = edit->text();
  QObject::connect(edit, &QLineEdit::textChanged, this,
                   [this](const QString& text) { before_ = text; });
  edit->setValidator(this);
}

QValidator::State FieldValidator::validate(QString& input, int& pos) const {
  // Text the program shows is taken as it is; the user may then only shorten it.
  if (programmatic_) return Acceptable;
  QString text = input;
  qsizetype cursor = std::clamp<qsizetype>(pos, 0, text.size());

  // The field held no line end before this edit, so one now came with the text just
  // inserted, which ends at the cursor: the rest of it goes, the text after it stays.
  if (const qsizetype eol = firstLineEnd(text); eol >= 0) {
    text.remove(eol, (cursor > eol ? cursor : text.size()) - eol);
    cursor = eol;
    if (const qsizetype more = firstLineEnd(text); more >= 0) {
      text.truncate(more);
      cursor = std::min(cursor, text.size());
    }
  }
  if (tabs_ == FieldTabs::AsBlanks) text.replace(QLatin1Char('\t'), QLatin1Char(' '));

  // The bytes counted are those the field holds, as they are sent or stored: a mark left of
  // the shown text counts as the character it stands for, not as the mark. A longer text
  // shown by the program may be shortened, never lengthened.
  const qsizetype room = std::max(static_cast<qsizetype>(limit_), utf8Size(held(before_)));
  const QString heldText = held(text);  // one character for each of text's
  if (utf8Size(heldText) > room) {
    // Too long: of what was just inserted, before the cursor, the last characters go, as
    // many as needed; a paste is cut to fit rather than refused whole.
    const qsizetype after = utf8Size(QStringView(heldText).mid(cursor));
    qsizetype keep = 0;
    qsizetype kept = 0;
    for (qsizetype i = 0, width = 1; i < cursor; i += width) {
      const qsizetype bytes = characterBytes(heldText, i, width);
      if (i + width > cursor || kept + bytes + after > room) break;
      kept += bytes;
      keep = i + width;
    }
    text.remove(keep, cursor - keep);
    cursor = keep;
    if (utf8Size(held(text)) > room) return Invalid;
  }
  // Nothing of the edit is left: refused, so the field stays as it was.
  if (text == before_ && input != before_) return Invalid;
  input = text;
  pos = static_cast<int>(cursor);
  return Acceptable;
}

void FieldValidator::show(std::string_view bytes, bool fitFirst) {
  if (fitFirst) {
    Fitted f = fit(bytes, limit_, tabs_);
    shownBytes_ = std::move(f.bytes);
    held_ = std::move(f.text);
  } else {
    shownBytes_ = std::string(bytes);
    held_ = decodeServerText(bytes);
  }
  // Control and direction characters show as their marks, as everywhere else the program
  // shows server text: a name must not read backwards or hide what it holds.
  shown_ = held_;
  showInvisibles(shown_, true);
  programmatic_ = true;
  edit_->setText(shown_);
  programmatic_ = false;
}

std::string FieldValidator::bytes() const {
  const QString text = edit_->text();
  if (text == shown_) return shownBytes_;
  const QString edited = held(text);
  return edited.toStdString();
}

QString FieldValidator::held(const QString& text) const {
  // What the user left of the shown text gives back its own characters, not their marks;
  // what the user typed or pasted in between is taken as it is.
  const qsizetype most = std::min(text.size(), shown_.size());
  qsizetype head = 0;
  while (head < most && text.at(head) == shown_.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < most - head && text.at(text.size() - 1 - tail) == shown_.at(shown_.size() - 1 - tail))
    ++tail;
  return held_.left(head) + text.mid(head, text.size() - head - tail) + held_.right(tail);
}

FieldValidator* fieldValidator(const QLineEdit* edit) {
  if (edit == nullptr) return nullptr;
  return qobject_cast<FieldValidator*>(const_cast<QValidator*>(edit->validator()));
}

std::string fitToField(std::string_view bytes, std::size_t byteLimit, FieldTabs tabs) {
  return fit(bytes, byteLimit, tabs).bytes;
}
