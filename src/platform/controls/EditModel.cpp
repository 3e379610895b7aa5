#include "platform/controls/EditModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/controls/LineCoding.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/ShownText.h"

namespace textview {

std::size_t EditModel::snap(std::size_t pos) const {
  auto [line, col] = text.locate(pos);
  const std::string_view raw = text.line(line);
  if (isValidUtf8(raw))
    while (col > 0 && col < raw.size() && (static_cast<unsigned char>(raw[col]) & 0xC0) == 0x80)
      --col;
  return text.lineStart(line) + col;
}

QString EditModel::decodedText(std::size_t start, std::size_t end, As as) const {
  auto [firstLine, firstCol] = text.locate(start);
  auto [lastLine, lastCol] = text.locate(end);
  QString out;
  for (std::size_t i = firstLine; i <= lastLine; ++i) {
    const std::string_view raw = text.line(i);
    if (i > firstLine) out += QChar(u'\n');
    const std::size_t from = i == firstLine ? firstCol : 0;
    const std::size_t to = i == lastLine ? lastCol : raw.size();
    QString part = decodePart(raw, raw.substr(from, to - from));
    if (as == As::Shown) showInvisibles(part, true);
    out += part;
  }
  return out;
}

bool EditModel::undo() {
  if (!lastEdit) return false;
  UserEdit e = std::move(*lastEdit);
  const std::size_t end = e.start + e.added.size();
  if (text.size() - e.added.size() + e.removed.size() > platformState().editCapacity &&
      e.removed.size() > e.added.size()) {
    lastEdit = std::move(e);
    if (outOfSpace) outOfSpace();
    return false;
  }
  replaceBytes(e.start, end, e.removed, By::User);
  anchor = e.start;
  caret = e.start + e.removed.size();
  return true;
}

bool EditModel::typeOver(std::size_t start, std::size_t end, const QString& typed) {
  auto [firstLine, firstCol] = text.locate(start);
  auto [lastLine, lastCol] = text.locate(end);
  const std::string_view first = text.line(firstLine);
  const std::string_view last = text.line(lastLine);
  bool latin1 = false;
  for (std::size_t l = firstLine; l <= lastLine; ++l) latin1 = latin1 || !isValidUtf8(text.line(l));
  const QString t = normalisedBreaks(typed);
  const bool typedFits =
      std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
  const QByteArray typedBytes = latin1 && typedFits ? t.toLatin1() : t.toUtf8();
  const std::string bytes = std::string(first.substr(0, firstCol)) +
                            std::string(typedBytes.constData(), static_cast<std::size_t>(typedBytes.size())) +
                            std::string(last.substr(lastCol));
  const QString firstShown = decodeLine(first);
  const QString lastShown = decodeLine(last);
  const QString intended = firstShown.left(byteToShownColumn(first, firstCol)) + t +
                           lastShown.mid(byteToShownColumn(last, lastCol));
  const std::vector<QString> shownLines = splitAt(intended, QChar(u'\n'));
  std::string joined;
  std::size_t from = 0;
  for (std::size_t i = 0; i < shownLines.size(); ++i) {
    const std::size_t lf = bytes.find('\n', from);
    std::string line = bytes.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    from = lf == std::string::npos ? bytes.size() : lf + 1;
    if (decodeLine(line) != shownLines[i]) line = encodeLine(shownLines[i], latin1);
    if (i > 0) joined += "\r\n";
    joined += line;
  }
  const std::size_t replaceFrom = text.lineStart(firstLine);
  const std::size_t replaceTo = text.lineEnd(lastLine);
  const std::size_t newSize = text.size() - (replaceTo - replaceFrom) + joined.size();
  if (newSize > text.size() && newSize > platformState().editCapacity) {
    if (outOfSpace) outOfSpace();
    return false;
  }
  // The caret goes after the typed text: count the bytes of what precedes it.
  const QString before = intended.left(firstShown.left(byteToShownColumn(first, firstCol)).size() + t.size());
  const std::vector<QString> beforeLines = splitAt(before, QChar(u'\n'));
  replaceBytes(replaceFrom, replaceTo, joined, By::Typing);
  const std::size_t caretLine = firstLine + beforeLines.size() - 1;
  const std::string_view newLine = text.line(caretLine);
  anchor = caret = text.lineStart(caretLine) +
                   shownToByteColumn(newLine, static_cast<int>(beforeLines.back().size()));
  return true;
}

void EditModel::replaceBytes(std::size_t start, std::size_t end, std::string_view bytes, By by) {
  ++changes;
  if (by != By::Program) {
    // Kept as narrow as the change was: a typed letter rewrites its whole line, but undoing
    // it takes back the letter alone.
    const std::string_view removed = std::string_view(text.bytes()).substr(start, end - start);
    std::size_t head = 0;
    while (head < removed.size() && head < bytes.size() && removed[head] == bytes[head]) ++head;
    std::size_t tail = 0;
    while (tail < removed.size() - head && tail < bytes.size() - head &&
           removed[removed.size() - 1 - tail] == bytes[bytes.size() - 1 - tail])
      ++tail;
    keepForUndo(UserEdit{start + head, std::string(removed.substr(head, removed.size() - head - tail)),
                         std::string(bytes.substr(head, bytes.size() - head - tail)), by == By::Typing});
  } else {
    lastEdit.reset();
  }
  if (observer != nullptr) observer->replacing(start, end, by == By::Program && start == end && start == text.size());
  text.replace(start, end, bytes);
  if (observer != nullptr) observer->replaced(start, bytes.size());
}

void EditModel::assign(std::string_view bytes) {
  text.assign(hasLoneLf('\0', bytes) ? withCrLf('\0', bytes) : std::string(bytes));
  lastEdit.reset();
  ++changes;
  anchor = caret = 0;
  if (observer != nullptr) observer->reset();
}

// A word typed letter by letter, or a run of Backspace or Delete, is taken back whole.
void EditModel::keepForUndo(UserEdit e) {
  if (e.typed && lastEdit && lastEdit->typed) {
    UserEdit& prev = *lastEdit;
    if (e.removed.empty() && e.start == prev.start + prev.added.size()) {
      prev.added += e.added;
      return;
    }
    if (e.added.empty() && prev.added.empty() && e.start + e.removed.size() == prev.start) {
      prev.start = e.start;
      prev.removed.insert(0, e.removed);
      return;
    }
    if (e.added.empty() && prev.added.empty() && e.start == prev.start) {
      prev.removed += e.removed;
      return;
    }
  }
  lastEdit = std::move(e);
}

}  // namespace textview
