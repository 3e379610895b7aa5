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
    if (as == As::Shown) showInvisibles(part, true, from == 0);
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

bool EditModel::typeOver(std::size_t start, std::size_t end, const QString& typed, By by) {
  auto [firstLine, firstCol] = text.locate(start);
  auto [lastLine, lastCol] = text.locate(end);
  const std::string_view first = text.line(firstLine);
  const std::string_view last = text.line(lastLine);
  bool latin1 = false;
  for (std::size_t l = firstLine; l <= lastLine; ++l) latin1 = latin1 || !isValidUtf8(text.line(l));
  const QString t = normalisedBreaks(typed);
  // What the lines are to hold: the document's own characters (not the marks shown for
  // some of them) around the typed text.
  const QString firstHeld = decodePart(first, first);
  const QString lastHeld = decodePart(last, last);
  const QString head = firstHeld.left(byteToShownColumn(first, firstCol));
  const QString intended = head + t + lastHeld.mid(byteToShownColumn(last, lastCol));
  const std::vector<QString> heldLines = splitAt(intended, QChar(u'\n'));
  const std::vector<QString> typedLines = splitAt(t, QChar(u'\n'));
  std::string joined;
  for (std::size_t i = 0; i < heldLines.size(); ++i) {
    // The untouched bytes around the typed text, which goes in as Latin-1 where its line
    // is Latin-1 and it fits.
    const QString& piece = typedLines[i];
    const bool fits =
        std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray typedBytes = latin1 && fits ? piece.toLatin1() : piece.toUtf8();
    std::string line = i == 0 ? std::string(first.substr(0, firstCol)) : std::string();
    line.append(typedBytes.constData(), static_cast<std::size_t>(typedBytes.size()));
    if (i + 1 == heldLines.size()) line += last.substr(lastCol);
    if (decodePart(line, line) != heldLines[i]) line = encodeLine(heldLines[i], latin1);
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
  const std::vector<QString> beforeLines = splitAt(head + t, QChar(u'\n'));
  replaceBytes(replaceFrom, replaceTo, joined, by);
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
