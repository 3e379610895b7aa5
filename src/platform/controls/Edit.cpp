// The multi-line text view. The text is kept once, as the very bytes GetText returns (lines
// ended by CR LF), with an index of where each line starts; the widget lays out and paints
// only the lines on the screen, decoding each one as it draws it. A document of megabytes thus
// costs its bytes and four more per line, and showing it costs what one screenful costs.

#include "platform/controls/Edit.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringDecoder>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/TextCut.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
constexpr std::size_t kLineEndSize = 2;  // CR LF
// Windows edit controls put tab stops every eight average characters.
constexpr int kTabColumns = 8;

// The characters of part, a piece of the line raw on character boundaries, decoded as the
// whole line is: UTF-8 where the line is valid UTF-8, else Latin-1.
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

// Control pictures back to the characters they show.
QString unshown(const QString& shown) {
  QString text = shown;
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x2400 && u < 0x2420 && u != 0x2409) c = QChar(char16_t(u - 0x2400));
    if (u == 0x2421) c = QChar(char16_t(0x7F));
  }
  return text;
}

// A line the user edited goes back to bytes: control pictures become their bytes again, and
// a Latin-1 line stays Latin-1 while it can, so the untouched part keeps its bytes.
std::string encodeLine(const QString& shown, bool wasLatin1) {
  const QString text = unshown(shown);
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

// Column conversions between bytes of a raw line and UTF-16 units of its shown text.
std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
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


QFont defaultViewFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  return f;
}

// Whether text holds an LF without a CR before it (prev: the byte before the text, 0 for none).
bool hasLoneLf(char prev, std::string_view text) {
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    if ((i == 0 ? prev : text[i - 1]) != '\r') return true;
  return false;
}

// The text with every lone LF made a CR LF.
std::string withCrLf(char prev, std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 ? prev : text[i - 1]) != '\r') out += '\r';
    out += text[i];
  }
  return out;
}

// Below this the text grows as strings do; above it the buffer takes the whole capacity at
// once. Pages not written yet cost no memory, and a streaming document is never copied into a
// bigger buffer.
constexpr std::size_t kSmallText = 64 * 1024;
// Space between the frame and the text, as Qt's own text views leave it.
constexpr int kMargin = 4;

// The text exactly as GetText returns it, and the offset at which each line starts. Every LF
// in it ends a line and follows that line end's CR; a CR anywhere else is a byte of its line.
class LineText {
 public:
  const std::string& bytes() const { return text_; }
  std::size_t size() const { return text_.size(); }
  std::size_t lineCount() const { return starts_.size(); }
  std::size_t lineStart(std::size_t line) const { return starts_[line]; }
  std::size_t lineEnd(std::size_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - kLineEndSize : text_.size();
  }
  std::string_view line(std::size_t line) const {
    return std::string_view(text_).substr(starts_[line], lineEnd(line) - starts_[line]);
  }
  std::size_t lineOf(std::size_t pos) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
  }
  // Line and byte column of a position; a position inside a line end counts as its line's end.
  std::pair<std::size_t, std::size_t> locate(std::size_t pos) const {
    pos = std::min(pos, text_.size());
    const std::size_t l = lineOf(pos);
    return {l, std::min(pos, lineEnd(l)) - starts_[l]};
  }
  char byteBefore(std::size_t pos) const { return pos == 0 ? '\0' : text_[pos - 1]; }
  // Columns of the widest line seen, a TAB counting as a whole tab stop; it may stay wider
  // than the text after a deletion, which only leaves the horizontal scroll range generous.
  std::size_t widest() const { return widest_; }

  // The text must not hold a lone LF (see withCrLf).
  void append(std::string_view s) {
    reserveFor(text_.size() + s.size());
    const std::size_t base = text_.size();
    text_.append(s);
    std::size_t from = 0;
    for (;;) {
      const void* hit = std::memchr(s.data() + from, '\n', s.size() - from);
      if (hit == nullptr) break;
      const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
      lastWidth_ += columns(s.substr(from, lf - from));
      widest_ = std::max(widest_, lastWidth_);
      lastWidth_ = 0;
      starts_.push_back(static_cast<std::uint32_t>(base + lf + 1));
      from = lf + 1;
    }
    lastWidth_ += columns(s.substr(from));
    widest_ = std::max(widest_, lastWidth_);
  }

  // Replaces [start, end) by s, which must not hold a lone LF; start and end lie outside line
  // ends, so no LF loses its CR.
  void replace(std::size_t start, std::size_t end, std::string_view s) {
    if (start == text_.size() && end == start) {
      append(s);
      return;
    }
    const std::size_t firstLine = lineOf(start);
    reserveFor(text_.size() - (end - start) + s.size());
    text_.replace(start, end - start, s);
    // Lines that began inside the replaced bytes (or right after them) are gone.
    auto lo = std::upper_bound(starts_.begin(), starts_.end(), start);
    const auto hi = std::upper_bound(lo, starts_.end(), end);
    const auto at = lo - starts_.begin();
    starts_.erase(lo, hi);
    std::vector<std::uint32_t> fresh;
    for (std::size_t i = s.find('\n'); i != std::string_view::npos; i = s.find('\n', i + 1))
      fresh.push_back(static_cast<std::uint32_t>(start + i + 1));
    starts_.insert(starts_.begin() + at, fresh.begin(), fresh.end());
    const auto removed = static_cast<std::uint32_t>(end - start);
    const auto added = static_cast<std::uint32_t>(s.size());
    for (auto it = starts_.begin() + at + static_cast<std::ptrdiff_t>(fresh.size());
         it != starts_.end(); ++it)
      *it = *it - removed + added;
    const std::size_t lastChanged = firstLine + fresh.size();
    for (std::size_t l = firstLine; l <= lastChanged; ++l)
      widest_ = std::max(widest_, columns(line(l)));
    if (lastChanged + 1 == starts_.size()) lastWidth_ = columns(line(lastChanged));
  }

  void assign(std::string_view s) {
    text_.clear();
    starts_.assign(1, 0);
    widest_ = lastWidth_ = 0;
    append(s);
  }

 private:
  static std::size_t columns(std::string_view s) {
    return s.size() + (kTabColumns - 1) * static_cast<std::size_t>(std::count(s.begin(), s.end(), '\t'));
  }
  void reserveFor(std::size_t n) {
    if (n <= text_.capacity() || n <= kSmallText) return;
    text_.reserve(std::max({n, platformState().editCapacity, text_.capacity() * 2}));
  }

  std::string text_;
  // Offsets fit 32 bits: a view holds a few megabytes, and the index stays half the size.
  std::vector<std::uint32_t> starts_{0};
  std::size_t widest_ = 0;
  std::size_t lastWidth_ = 0;  // columns of the last line so far
};

// Splits text at LF.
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

// What hears of the model's changes: the widget on the screen, once there is one.
class EditObserver {
 public:
  virtual ~EditObserver() = default;
  // [start, end) is about to be replaced; appended: the program adds text at the end.
  virtual void replacing(std::size_t start, std::size_t end, bool appended) = 0;
  // ... and now holds size bytes.
  virtual void replaced(std::size_t start, std::size_t size) = 0;
  // The whole text was replaced.
  virtual void reset() = 0;
};

// The text of the view, its selection and the user's last edit: what the widget shows and
// the TEdit reads, with no widget of its own.
struct EditModel {
  LineText text;
  // The selection runs from anchor to caret; the caret is where typing goes.
  std::size_t anchor = 0;
  std::size_t caret = 0;
  EditObserver* observer = nullptr;
  // The owner's out-of-space notification.
  std::function<void()> outOfSpace;

  std::size_t selStart() const { return std::min(anchor, caret); }
  std::size_t selEnd() const { return std::max(anchor, caret); }

  // A position moved off the middle of a line end or of a UTF-8 sequence.
  std::size_t snap(std::size_t pos) const {
    auto [line, col] = text.locate(pos);
    const std::string_view raw = text.line(line);
    if (isValidUtf8(raw))
      while (col > 0 && col < raw.size() && (static_cast<unsigned char>(raw[col]) & 0xC0) == 0x80)
        --col;
    return text.lineStart(line) + col;
  }

  // Decoded text of [start, end), lines joined by LF: as the screen shows it, or with the
  // document's own characters. The clipboard and a drag get what the document holds, not the
  // marks shown for control and direction characters (a real arrow or control picture in
  // the text stays what it is).
  enum class As { Shown, Held };
  QString decodedText(std::size_t start, std::size_t end, As as) const {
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
  QString shownText(std::size_t start, std::size_t end) const { return decodedText(start, end, As::Shown); }
  QString heldText(std::size_t start, std::size_t end) const { return decodedText(start, end, As::Held); }

  // The user's last edit, which Ctrl+Z takes back (and a second Ctrl+Z puts back, as in the
  // edit controls people know). Text put in by the program is never taken back.
  struct UserEdit {
    std::size_t start = 0;
    std::string removed;
    std::string added;
    bool typed = false;  // typing or deleting with the keys: the next key may extend it
  };
  enum class By { Program, User, Typing };
  std::optional<UserEdit> lastEdit;
  std::size_t changes = 0;  // counts every change of the text

  // Replaces [start, end) by bytes without a lone LF, and tells the observer. A change by the
  // user is kept for undo; one by the program forgets the undo.
  void replaceBytes(std::size_t start, std::size_t end, std::string_view bytes, By by = By::Program);
  // Replaces the whole text (lone LFs made line ends) and puts the caret at its start.
  void assign(std::string_view bytes);
  void keepForUndo(UserEdit e);
  // Takes back the user's last edit; false when there is none or it no longer fits.
  bool undo() {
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
  // The user's typing replaces [start, end). Typed text keeps a Latin-1 line Latin-1 where
  // it can, and a line whose bytes would no longer show what the user sees (two lines of
  // different encodings joined) is written anew from what it shows.
  bool typeOver(std::size_t start, std::size_t end, const QString& typed);
};

QString normalisedBreaks(QString t) {
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(u'\r'), QChar(u'\n'));
  t.replace(QChar(QChar::ParagraphSeparator), QChar(u'\n'));
  t.replace(QChar(QChar::LineSeparator), QChar(u'\n'));
  return t;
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

// The widget: draws the lines on the screen, and turns keys and the mouse into changes of the
// selection and the text.
class DocumentView : public QAbstractScrollArea, public EditObserver {
 public:
  explicit DocumentView(QWidget* parent, EditModel* state) : QAbstractScrollArea(parent), s_(state) {
    s_->observer = this;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
  }

  ~DocumentView() override {
    if (s_ != nullptr) s_->observer = nullptr;
  }

  // The owner goes before its widget when Qt deletes the widget later.
  void detach() {
    if (s_ != nullptr) s_->observer = nullptr;
    s_ = nullptr;
  }
  EditModel* state() const { return s_; }

  // The owner's route for pasted and dropped text.
  std::function<void(const QString&)> pasteText;

  void replacing(std::size_t start, std::size_t end, bool appended) override {
    pendingEvent_ = false;
    if (!QAccessible::isActive()) return;
    if (appended) {
      if (unannounced_ == kNoLine) unannounced_ = start;
      return;
    }
    announceAppended();
    pendingEvent_ = true;
    pendingOffset_ = static_cast<int>(shownOffset(start));
    pendingRemoved_ = s_->shownText(start, end);
  }
  void replaced(std::size_t start, std::size_t size) override {
    textChanged(start);
    if (!std::exchange(pendingEvent_, false)) return;
    const QString added = s_->shownText(start, start + size);
    const QString removed = std::exchange(pendingRemoved_, QString());
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(this, pendingOffset_, added);
      QAccessible::updateAccessibility(&event);
    } else if (added.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, pendingOffset_, removed);
      QAccessible::updateAccessibility(&event);
    } else {
      QAccessibleTextUpdateEvent event(this, pendingOffset_, removed, added);
      QAccessible::updateAccessibility(&event);
    }
  }
  void reset() override {
    unannounced_ = kNoLine;
    textChanged(0);
  }

  // The text changed from byte start on: shown offsets from there on are to be counted anew.
  void textChanged(std::size_t start) {
    if (s_ == nullptr) return;
    const std::size_t line = s_->text.lineOf(std::min(start, s_->text.size()));
    shownValidLines_ = std::min(shownValidLines_, line);
  }

  // Brings the scroll ranges up to date, scrolls the caret into view when asked, repaints.
  void sync(bool showCaret) {
    if (s_ != nullptr) announceAppended();
    updateScrollBars();
    if (showCaret) ensureCaretVisible();
    viewport()->update();
    notifyCaret();
  }

  void updateScrollBars() {
    if (s_ == nullptr) return;
    const int lines = static_cast<int>(std::min<std::size_t>(s_->text.lineCount(), INT32_MAX / 2));
    const int page = fullLines();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, lines - page));
    const double charWidth = QFontMetricsF(font()).horizontalAdvance(QChar(u'x'));
    const double width = static_cast<double>(s_->text.widest()) * charWidth + 2 * kMargin + 2;
    const int viewWidth = viewport()->width();
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(charWidth)));
    horizontalScrollBar()->setPageStep(std::max(1, viewWidth));
    horizontalScrollBar()->setRange(
        0, std::max(0, static_cast<int>(std::min(width, 1e9)) - viewWidth));
  }

  void ensureCaretVisible() {
    if (s_ == nullptr) return;
    auto [line, col] = s_->text.locate(s_->caret);
    const int l = static_cast<int>(line);
    const int top = verticalScrollBar()->value();
    const int page = fullLines();
    if (l < top)
      verticalScrollBar()->setValue(l);
    else if (l >= top + page)
      verticalScrollBar()->setValue(l - page + 1);
    const std::string_view raw = s_->text.line(line);
    const QString shown = decodeLine(raw);
    const std::unique_ptr<QTextLayout> layout = layOut(shown);
    const int x = static_cast<int>(layout->lineAt(0).cursorToX(byteToShownColumn(raw, col)));
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    QScrollBar* h = horizontalScrollBar();
    if (x + kMargin > h->maximum() + width) h->setMaximum(x + kMargin - width + kMargin);
    if (x < h->value())
      h->setValue(std::max(0, x - width / 4));
    else if (x >= h->value() + width)
      h->setValue(x - width + width / 4);
  }

  // Offsets of the accessibility interface: UTF-16 units of the shown text, a line end
  // counting one. Counted per line once they are needed, and anew from a changed line on.
  std::size_t shownOffset(std::size_t pos) {
    auto [line, col] = s_->text.locate(pos);
    countShown(line);
    return shownStarts_[line] + static_cast<std::size_t>(byteToShownColumn(s_->text.line(line), col));
  }
  std::size_t positionOfShown(std::size_t offset) {
    countShown(s_->text.lineCount() - 1);
    const auto it = std::upper_bound(shownStarts_.begin(),
                                     shownStarts_.begin() + static_cast<std::ptrdiff_t>(s_->text.lineCount()), offset);
    const auto line = static_cast<std::size_t>(it - shownStarts_.begin()) - 1;
    return s_->text.lineStart(line) +
           shownToByteColumn(s_->text.line(line), static_cast<int>(offset - shownStarts_[line]));
  }
  std::size_t shownLength() {
    const std::size_t last = s_->text.lineCount() - 1;
    countShown(last);
    return shownStarts_[last] + static_cast<std::size_t>(byteToShownColumn(s_->text.line(last), s_->text.line(last).size()));
  }

  // Where the character at pos is drawn, in widget coordinates.
  QRect characterRect(std::size_t pos) const {
    auto [line, col] = s_->text.locate(pos);
    const std::string_view raw = s_->text.line(line);
    const QString shown = decodeLine(raw);
    const std::unique_ptr<QTextLayout> layout = layOut(shown);
    const int c = byteToShownColumn(raw, col);
    const QTextLine tl = layout->lineAt(0);
    const qreal x1 = tl.cursorToX(c);
    const qreal x2 = c < shown.size() ? tl.cursorToX(c + 1) : x1 + QFontMetricsF(font()).horizontalAdvance(u' ');
    const QPoint origin = lineOrigin(line);
    return QRect(QPoint(origin.x() + static_cast<int>(x1), origin.y()),
                 QSize(std::max(1, static_cast<int>(x2 - x1)), lineHeight()))
        .translated(viewport()->pos());
  }

  // The text position under a point of the viewport.
  std::size_t positionAt(QPoint p) const {
    const int lh = lineHeight();
    const long long row = verticalScrollBar()->value() +
                          (p.y() < kMargin ? -1 : (p.y() - kMargin) / lh);
    const std::size_t count = s_->text.lineCount();
    if (row < 0) return 0;
    if (static_cast<std::size_t>(row) >= count) return s_->text.size();
    const auto line = static_cast<std::size_t>(row);
    const std::string_view raw = s_->text.line(line);
    const std::unique_ptr<QTextLayout> layout = layOut(decodeLine(raw));
    const int x = p.x() - kMargin + horizontalScrollBar()->value();
    const int c = layout->lineAt(0).xToCursor(x);
    return s_->text.lineStart(line) + shownToByteColumn(raw, c);
  }

  void moveCaret(std::size_t pos, bool select, bool keepColumn = false) {
    s_->caret = pos;
    if (!select) s_->anchor = pos;
    if (!keepColumn) preferredX_ = -1;
    restartBlink();
    sync(true);
    notifySelection();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (s_ == nullptr) return;
    QPainter p(viewport());
    const int lh = lineHeight();
    const std::size_t top = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t count = s_->text.lineCount();
    const std::size_t firstRow = static_cast<std::size_t>(std::max(0, e->rect().top() - kMargin) / lh);
    const std::size_t lastRow = static_cast<std::size_t>(std::max(0, e->rect().bottom() - kMargin) / lh);
    const std::size_t selStart = s_->selStart();
    const std::size_t selEnd = s_->selEnd();
    const QPalette& pal = palette();
    QTextCharFormat selected;
    selected.setBackground(pal.brush(QPalette::Highlight));
    selected.setForeground(pal.brush(QPalette::HighlightedText));
    p.setPen(pal.color(QPalette::Text));
    const qreal spaceWidth = QFontMetricsF(font()).horizontalAdvance(u' ');
    for (std::size_t line = top + firstRow; line < count && line <= top + lastRow; ++line) {
      const std::string_view raw = s_->text.line(line);
      const QString shown = decodeLine(raw);
      const std::unique_ptr<QTextLayout> layout = layOut(shown);
      const QPointF origin = lineOrigin(line);
      const std::size_t start = s_->text.lineStart(line);
      const std::size_t end = start + raw.size();
      QList<QTextLayout::FormatRange> ranges;
      if (selStart < selEnd && selStart <= end && selEnd > start) {
        const int a = byteToShownColumn(raw, std::max(selStart, start) - start);
        const int b = byteToShownColumn(raw, std::min(selEnd, end) - start);
        if (b > a) ranges.push_back({a, b - a, selected});
        // A selected line end shows as a selected blank after the line.
        if (selEnd > end && line + 1 < count) {
          const qreal x = layout->lineAt(0).cursorToX(static_cast<int>(shown.size()));
          p.fillRect(QRectF(origin.x() + x, origin.y(), spaceWidth, lh), selected.background());
        }
      }
      layout->draw(&p, origin, ranges);
      if (caretShown_ && hasFocus() && s_->caret >= start && s_->caret <= end)
        layout->drawCursor(&p, origin, byteToShownColumn(raw, s_->caret - start), 1);
    }
  }

  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::ShortcutOverride) {
      // Keys that edit or move in the text are ours; F3 and the window keys stay the frame's.
      auto* k = static_cast<QKeyEvent*>(e);
      if (isEditingKey(k)) {
        e->accept();
        return true;
      }
    }
    return QAbstractScrollArea::event(e);
  }

  // TAB goes into the text, as in any multi-line editor, and never moves the focus.
  bool focusNextPrevChild(bool next) override {
    if (s_ != nullptr) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (s_ == nullptr || !handleKey(e)) e->ignore();
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (s_ == nullptr) return;
    const std::size_t pos = positionAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
      // A press inside the selection may start dragging the selected text away.
      const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
      if (!shift && s_->selStart() < s_->selEnd() && pos >= s_->selStart() && pos < s_->selEnd()) {
        dragFrom_ = e->position().toPoint();
        return;
      }
      dragging_ = true;
      moveCaret(pos, shift);
    } else if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
      moveCaret(pos, false);
      if (pasteText) pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (s_ == nullptr || (e->buttons() & Qt::LeftButton) == 0) return;
    const QPoint p = e->position().toPoint();
    if (dragFrom_) {
      if ((p - *dragFrom_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
        dragSelection();
      return;
    }
    if (!dragging_) return;
    // Dragging past the top or bottom edge scrolls a line at a time.
    if (p.y() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    if (p.y() > viewport()->height())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    moveCaret(positionAt(p), true);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = false;
    // A click inside the selection that dragged nothing puts the caret there.
    if (std::exchange(dragFrom_, std::nullopt) && s_ != nullptr)
      moveCaret(positionAt(e->position().toPoint()), false);
    offerSelection();
  }

  // Text dragged here from anywhere goes in where it is dropped, as a paste there would;
  // the view's own selection dragged within it moves.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (s_ != nullptr && e->mimeData()->hasText())
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (s_ != nullptr && e->mimeData()->hasText())
      e->acceptProposedAction();
    else
      e->ignore();
  }
  void dropEvent(QDropEvent* e) override {
    if (s_ == nullptr || !e->mimeData()->hasText()) {
      e->ignore();
      return;
    }
    std::size_t pos = positionAt(e->position().toPoint());
    const std::size_t start = s_->selStart();
    const std::size_t end = s_->selEnd();
    const bool ours = e->source() == this || e->source() == viewport();
    if (ours && pos >= start && pos <= end) {
      // Dropped onto itself: nothing moves.
      e->setDropAction(Qt::CopyAction);
      e->accept();
      moveCaret(pos, false);
      return;
    }
    if (ours && e->dropAction() == Qt::MoveAction) {
      s_->replaceBytes(start, end, std::string_view(), EditModel::By::User);
      if (pos > end) pos -= end - start;
      movedWithin_ = true;
    }
    s_->anchor = s_->caret = pos;
    if (pasteText) pasteText(e->mimeData()->text());
    e->acceptProposedAction();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (s_ == nullptr || e->button() != Qt::LeftButton) return;
    const std::size_t pos = positionAt(e->position().toPoint());
    auto [line, col] = s_->text.locate(pos);
    const std::string_view raw = s_->text.line(line);
    const QString shown = decodeLine(raw);
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int a = byteToShownColumn(raw, col);
    int b = a;
    while (a > 0 && isWord(shown[a - 1])) --a;
    while (b < shown.size() && isWord(shown[b])) ++b;
    if (a == b && b < shown.size()) ++b;
    const std::size_t start = s_->text.lineStart(line);
    s_->anchor = start + shownToByteColumn(raw, a);
    moveCaret(start + shownToByteColumn(raw, b), true);
    offerSelection();
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    if (s_ == nullptr) return;
    QMenu menu(this);
    const bool hasSelection = s_->selStart() < s_->selEnd();
    QAction* undo = menu.addAction(QStringLiteral("&Undo"));
    undo->setEnabled(s_->lastEdit.has_value());
    menu.addSeparator();
    QAction* cut = menu.addAction(QStringLiteral("Cu&t"));
    QAction* copy = menu.addAction(QStringLiteral("&Copy"));
    QAction* paste = menu.addAction(QStringLiteral("&Paste"));
    QAction* remove = menu.addAction(QStringLiteral("Delete"));
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Select All"));
    cut->setEnabled(hasSelection);
    copy->setEnabled(hasSelection);
    remove->setEnabled(hasSelection);
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    QAction* chosen = menu.exec(e->globalPos());
    if (s_ == nullptr || chosen == nullptr) return;
    if (chosen == undo && s_->undo()) sync(true);
    if (chosen == cut) cutSelection();
    if (chosen == copy) copySelection();
    if (chosen == paste && pasteText) pasteText(QGuiApplication::clipboard()->text());
    if (chosen == remove) typeText(QString());
    if (chosen == all) selectAll();
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    if (s_ != nullptr && !e->commitString().isEmpty()) typeText(e->commitString());
    e->accept();
  }

  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override {
    if (s_ == nullptr) return QAbstractScrollArea::inputMethodQuery(q);
    auto [line, col] = s_->text.locate(s_->caret);
    const std::string_view raw = s_->text.line(line);
    switch (q) {
      case Qt::ImEnabled:
        return true;
      case Qt::ImCursorRectangle:
        return characterRect(s_->caret).adjusted(0, 0, 0, 0);
      case Qt::ImSurroundingText:
        return decodeLine(raw);
      case Qt::ImCursorPosition:
        return byteToShownColumn(raw, col);
      case Qt::ImAnchorPosition: {
        auto [aLine, aCol] = s_->text.locate(s_->anchor);
        return aLine == line ? byteToShownColumn(raw, aCol) : byteToShownColumn(raw, col);
      }
      case Qt::ImCurrentSelection:
        return s_->shownText(s_->selStart(), s_->selEnd());
      default:
        return QAbstractScrollArea::inputMethodQuery(q);
    }
  }

  void focusInEvent(QFocusEvent* e) override {
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    caretShown_ = false;
    viewport()->update();
  }
  void timerEvent(QTimerEvent* e) override {
    if (e->timerId() != blink_.timerId()) {
      QAbstractScrollArea::timerEvent(e);
      return;
    }
    caretShown_ = !caretShown_;
    if (s_ != nullptr) viewport()->update(characterRect(s_->caret).translated(-viewport()->pos()).adjusted(-2, 0, 2, 0));
  }

  void scrollContentsBy(int, int) override { viewport()->update(); }

 private:
  int lineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }
  // Lines that fit the viewport whole (at least one).
  int fullLines() const { return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight()); }
  qreal tabDistance() const { return QFontMetricsF(font()).horizontalAdvance(u' ') * kTabColumns; }

  QPoint lineOrigin(std::size_t line) const {
    const long long row = static_cast<long long>(line) - verticalScrollBar()->value();
    return QPoint(kMargin - horizontalScrollBar()->value(), kMargin + static_cast<int>(row) * lineHeight());
  }

  std::unique_ptr<QTextLayout> layOut(const QString& shown) const {
    auto layout = std::make_unique<QTextLayout>(shown, font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabDistance());
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
  }

  void countShown(std::size_t upTo) {
    const std::size_t count = s_->text.lineCount();
    if (shownStarts_.size() < count + 1) shownStarts_.resize(count + 1);
    if (shownValidLines_ == 0) {
      shownStarts_[0] = 0;
      shownValidLines_ = 1;
    }
    for (std::size_t l = shownValidLines_; l <= upTo && l < count; ++l) {
      const std::string_view prev = s_->text.line(l - 1);
      shownStarts_[l] = shownStarts_[l - 1] + static_cast<std::size_t>(byteToShownColumn(prev, prev.size())) + 1;
      shownValidLines_ = l + 1;
    }
  }

  void restartBlink() {
    caretShown_ = true;
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (period > 0 && hasFocus())
      blink_.start(period, this);
    else
      blink_.stop();
    viewport()->update();
  }

  static bool isEditingKey(const QKeyEvent* k) {
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::SelectAll,
        QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage, QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument};
    for (QKeySequence::StandardKey key : keys)
      if (k->matches(key)) return true;
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
      return mods == Qt::NoModifier;
    return mods == Qt::NoModifier && isTypedText(k->text());
  }

  static bool isTypedText(const QString& t) {
    return !t.isEmpty() && (t.at(0) == u'\t' || (t.at(0).unicode() >= 0x20 && t.at(0).unicode() != 0x7F));
  }

  bool handleKey(QKeyEvent* e) {
    using SK = QKeySequence;
    struct Move {
      SK::StandardKey move, select;
      int what;
    };
    enum { CharNext, CharPrev, WordNext, WordPrev, LineNext, LinePrev, PageNext, PagePrev,
           LineStart, LineEnd, DocStart, DocEnd };
    static const Move moves[] = {
        {SK::MoveToNextChar, SK::SelectNextChar, CharNext},
        {SK::MoveToPreviousChar, SK::SelectPreviousChar, CharPrev},
        {SK::MoveToNextWord, SK::SelectNextWord, WordNext},
        {SK::MoveToPreviousWord, SK::SelectPreviousWord, WordPrev},
        {SK::MoveToNextLine, SK::SelectNextLine, LineNext},
        {SK::MoveToPreviousLine, SK::SelectPreviousLine, LinePrev},
        {SK::MoveToNextPage, SK::SelectNextPage, PageNext},
        {SK::MoveToPreviousPage, SK::SelectPreviousPage, PagePrev},
        {SK::MoveToStartOfLine, SK::SelectStartOfLine, LineStart},
        {SK::MoveToEndOfLine, SK::SelectEndOfLine, LineEnd},
        {SK::MoveToStartOfDocument, SK::SelectStartOfDocument, DocStart},
        {SK::MoveToEndOfDocument, SK::SelectEndOfDocument, DocEnd},
    };
    if (e->matches(SK::Copy)) return copySelection(), true;
    if (e->matches(SK::Cut)) return cutSelection(), true;
    if (e->matches(SK::Paste)) {
      if (pasteText) pasteText(QGuiApplication::clipboard()->text());
      return true;
    }
    if (e->matches(SK::SelectAll)) return selectAll(), true;
    if (e->matches(SK::Undo) || e->matches(SK::Redo)) {
      if (s_->undo()) sync(true);
      return true;
    }
    for (const Move& m : moves) {
      const bool select = e->matches(m.select);
      if (!select && !e->matches(m.move)) continue;
      moveBy(m.what, select);
      return true;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (e->matches(SK::Delete) || e->matches(SK::DeleteEndOfWord) ||
        (e->key() == Qt::Key_Backspace && mods == Qt::NoModifier) || e->matches(SK::DeleteStartOfWord)) {
      if (s_->selStart() == s_->selEnd()) {
        const bool forward = e->matches(SK::Delete) || e->matches(SK::DeleteEndOfWord);
        const bool word = e->matches(SK::DeleteEndOfWord) || e->matches(SK::DeleteStartOfWord);
        const std::size_t to = stepFrom(s_->caret, forward, word);
        s_->anchor = to;
      }
      typeText(QString());
      return true;
    }
    // Enter ends the line, with Shift too (no line break inside a line here).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
      typeText(QStringLiteral("\n"));
      return true;
    }
    if (mods == Qt::NoModifier && isTypedText(e->text())) {
      typeText(e->text());
      return true;
    }
    return false;
  }

  // The position one character or word before or after pos; line ends are crossed whole.
  std::size_t stepFrom(std::size_t pos, bool forward, bool word) const {
    auto [line, col] = s_->text.locate(pos);
    const std::string_view raw = s_->text.line(line);
    const std::size_t start = s_->text.lineStart(line);
    if (forward && col == raw.size())
      return line + 1 < s_->text.lineCount() ? s_->text.lineStart(line + 1) : pos;
    if (!forward && col == 0) return line > 0 ? s_->text.lineEnd(line - 1) : pos;
    const std::unique_ptr<QTextLayout> layout = layOut(decodeLine(raw));
    const int c = byteToShownColumn(raw, col);
    const QTextLayout::CursorMode mode = word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    const int to = forward ? layout->nextCursorPosition(c, mode) : layout->previousCursorPosition(c, mode);
    return start + shownToByteColumn(raw, to);
  }

  void moveBy(int what, bool select) {
    enum { CharNext, CharPrev, WordNext, WordPrev, LineNext, LinePrev, PageNext, PagePrev,
           LineStart, LineEnd, DocStart, DocEnd };
    const LineText& t = s_->text;
    auto [line, col] = t.locate(s_->caret);
    // Without Shift, Left and Right first collapse a selection to its edge.
    if (!select && s_->selStart() != s_->selEnd() && (what == CharNext || what == CharPrev)) {
      moveCaret(what == CharNext ? s_->selEnd() : s_->selStart(), false);
      return;
    }
    switch (what) {
      case CharNext:
      case CharPrev:
      case WordNext:
      case WordPrev:
        moveCaret(stepFrom(s_->caret, what == CharNext || what == WordNext,
                           what == WordNext || what == WordPrev), select);
        return;
      case LineStart:
        moveCaret(t.lineStart(line), select);
        return;
      case LineEnd:
        moveCaret(t.lineEnd(line), select);
        return;
      case DocStart:
        moveCaret(0, select);
        return;
      case DocEnd:
        moveCaret(t.size(), select);
        return;
      default:
        break;
    }
    // Up, Down and the page keys keep the column where the caret was drawn.
    const std::string_view raw = t.line(line);
    if (preferredX_ < 0)
      preferredX_ = layOut(decodeLine(raw))->lineAt(0).cursorToX(byteToShownColumn(raw, col));
    const long long step = what == LineNext ? 1 : what == LinePrev ? -1 : what == PageNext ? fullLines() : -fullLines();
    const long long target = static_cast<long long>(line) + step;
    if (what == PageNext || what == PagePrev)
      verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(step));
    if (target < 0) {
      moveCaret(0, select, true);
      return;
    }
    if (static_cast<std::size_t>(target) >= t.lineCount()) {
      moveCaret(t.size(), select, true);
      return;
    }
    const auto to = static_cast<std::size_t>(target);
    const std::string_view toRaw = t.line(to);
    const int c = layOut(decodeLine(toRaw))->lineAt(0).xToCursor(preferredX_);
    moveCaret(t.lineStart(to) + shownToByteColumn(toRaw, c), select, true);
  }

 public:
  void typeText(const QString& typed) {
    if (s_ == nullptr) return;
    if (!s_->typeOver(s_->selStart(), s_->selEnd(), typed)) return;
    preferredX_ = -1;
    restartBlink();
    sync(true);
  }

  void selectAll() {
    s_->anchor = 0;
    moveCaret(s_->text.size(), true);
    offerSelection();
  }

  void copySelection() const {
    if (s_ == nullptr || s_->selStart() == s_->selEnd()) return;
    QGuiApplication::clipboard()->setText(s_->heldText(s_->selStart(), s_->selEnd()));
  }

  void cutSelection() {
    if (s_ == nullptr || s_->selStart() == s_->selEnd()) return;
    copySelection();
    const std::size_t start = s_->selStart();
    s_->replaceBytes(start, s_->selEnd(), std::string_view(), EditModel::By::User);
    s_->anchor = s_->caret = start;
    sync(true);
  }

 private:
  void dragSelection() {
    dragFrom_.reset();
    const std::size_t start = s_->selStart();
    const std::size_t end = s_->selEnd();
    auto* data = new QMimeData;  // the drag owns it
    data->setText(s_->heldText(start, end));
    auto* drag = new QDrag(this);  // owned by the view until it is done
    drag->setMimeData(data);
    movedWithin_ = false;
    const std::size_t changes = s_->changes;
    // The drag runs a loop of its own, in which the window may close.
    const QPointer<DocumentView> alive(this);
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!alive) return;
    drag->deleteLater();
    // Moved to another program: the text leaves the document, unless it changed meanwhile.
    if (s_ != nullptr && done == Qt::MoveAction && !movedWithin_ && s_->changes == changes) {
      s_->replaceBytes(start, end, std::string_view(), EditModel::By::User);
      s_->anchor = s_->caret = start;
      sync(true);
    }
  }

  // X11's selection: what is selected is offered for the middle button.
  void offerSelection() const {
    QClipboard* c = QGuiApplication::clipboard();
    if (s_ == nullptr || !c->supportsSelection() || s_->selStart() == s_->selEnd()) return;
    c->setText(s_->heldText(s_->selStart(), s_->selEnd()), QClipboard::Selection);
  }

  void notifyCaret() {
    if (s_ == nullptr || !QAccessible::isActive()) return;
    QAccessibleTextCursorEvent event(this, static_cast<int>(shownOffset(s_->caret)));
    QAccessible::updateAccessibility(&event);
  }
  void notifySelection() {
    if (s_ == nullptr || !QAccessible::isActive()) return;
    QAccessibleTextSelectionEvent event(this, static_cast<int>(shownOffset(s_->selStart())),
                                        static_cast<int>(shownOffset(s_->selEnd())));
    event.setCursorPosition(static_cast<int>(shownOffset(s_->caret)));
    QAccessible::updateAccessibility(&event);
  }

  // Text the program appended since unannounced_, which screen readers hear of as one
  // insertion when the screen catches up: a streaming document is told a few times a
  // second, not once per line.
  void announceAppended() {
    const std::size_t from = std::exchange(unannounced_, kNoLine);
    if (from == kNoLine || s_ == nullptr || !QAccessible::isActive() || from >= s_->text.size()) return;
    QAccessibleTextInsertEvent event(this, static_cast<int>(shownOffset(from)),
                                     s_->shownText(from, s_->text.size()));
    QAccessible::updateAccessibility(&event);
  }

  EditModel* s_;
  std::size_t unannounced_ = kNoLine;
  // The screen readers' event of a change under way: where, and what it removes.
  bool pendingEvent_ = false;
  int pendingOffset_ = 0;
  QString pendingRemoved_;
  QBasicTimer blink_;
  bool caretShown_ = true;
  bool dragging_ = false;
  std::optional<QPoint> dragFrom_;  // where a press inside the selection was
  bool movedWithin_ = false;        // the dragged selection was dropped inside the view
  qreal preferredX_ = -1;
  std::vector<std::size_t> shownStarts_;
  std::size_t shownValidLines_ = 0;
};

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

// What screen readers see of the view: its text as shown, the caret and the selection, and
// edits made through them, all in characters of the shown text with a line end counting one.
class DocumentAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit DocumentAccessible(DocumentView* view)
      : QAccessibleWidget(view, QAccessible::EditableText), view_(view) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    s.readOnly = false;
    return s;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    EditModel* s = st();
    if (s == nullptr || index != 0 || s->selStart() == s->selEnd()) return;
    *start = offset(s->selStart());
    *end = offset(s->selEnd());
  }
  int selectionCount() const override {
    EditModel* s = st();
    return s != nullptr && s->selStart() != s->selEnd() ? 1 : 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (EditModel* s = st(); s != nullptr && index == 0) view_->moveCaret(s->caret, false);
  }
  void setSelection(int index, int start, int end) override {
    EditModel* s = st();
    if (s == nullptr || index != 0) return;
    s->anchor = position(start);
    view_->moveCaret(position(end), true);
  }
  int cursorPosition() const override {
    EditModel* s = st();
    return s != nullptr ? offset(s->caret) : 0;
  }
  void setCursorPosition(int pos) override {
    if (st() != nullptr) view_->moveCaret(position(pos), false);
  }
  QString text(int start, int end) const override {
    EditModel* s = st();
    if (s == nullptr || end <= start) return QString();
    return s->shownText(position(start), position(end));
  }
  QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
  int characterCount() const override {
    return st() != nullptr ? static_cast<int>(view_->shownLength()) : 0;
  }
  QRect characterRect(int off) const override {
    if (st() == nullptr) return QRect();
    const QRect r = view_->characterRect(position(off));
    return QRect(view_->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    if (st() == nullptr) return -1;
    return offset(view_->positionAt(view_->viewport()->mapFromGlobal(point)));
  }
  void scrollToSubstring(int start, int end) override { setSelection(0, start, end); }
  QString attributes(int off, int* start, int* end) const override {
    *start = *end = off;
    return QString();
  }

  // Reading line by line needs only the line itself, not the whole document.
  QString textAtOffset(int off, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    EditModel* s = st();
    if (s == nullptr || type != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textAtOffset(off, type, start, end);
    const std::size_t line = s->text.lineOf(position(off));
    const std::size_t a = s->text.lineStart(line);
    const std::size_t b = line + 1 < s->text.lineCount() ? s->text.lineStart(line + 1) : s->text.size();
    *start = offset(a);
    *end = line + 1 < s->text.lineCount() ? *start + static_cast<int>(decodeLine(s->text.line(line)).size()) + 1
                                           : offset(b);
    return text(*start, *end);
  }

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int off, const QString& t) override { replaceText(off, off, t); }
  void replaceText(int start, int end, const QString& t) override {
    EditModel* s = st();
    if (s == nullptr) return;
    s->anchor = position(start);
    s->caret = position(end);
    view_->typeText(t);
  }

 private:
  EditModel* st() const { return view_ != nullptr ? view_->state() : nullptr; }
  int offset(std::size_t pos) const { return static_cast<int>(view_->shownOffset(pos)); }
  std::size_t position(int off) const {
    return st()->snap(view_->positionOfShown(static_cast<std::size_t>(std::max(off, 0))));
  }

  QPointer<DocumentView> view_;
};

QAccessibleInterface* documentAccessible(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<DocumentView*>(object)) return new DocumentAccessible(view);
  return nullptr;  // Qt owns the interfaces it is given
}

void installAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(documentAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace

struct TEdit::Impl {
  explicit Impl(TEdit* o) : owner(o) {}

  TEdit* owner;
  EditModel state;
  QPointer<DocumentView> view;
  QFont font = defaultViewFont();
  // Set when the caret moved with inserted text: the next sync scrolls it into view.
  bool followCaret = false;
  bool syncPosted = false;
  // Context of the posted sync: it dies with us, and a sync not yet run goes with it.
  QObject syncContext;
  int repaintFlushId = -1;  // our sync, registered with the blocking hook's repaint

  // Inserted text costs no widget work: the screen catches up once per pass of the event
  // loop or repaint of the blocking hook, however many pieces came meanwhile.
  void postSync() {
    if (!view || syncPosted) return;
    syncPosted = true;
    QMetaObject::invokeMethod(
        &syncContext, [this] { sync(); }, Qt::QueuedConnection);
  }

  void sync() {
    syncPosted = false;
    if (!view) return;
    view->sync(followCaret);
    followCaret = false;
  }

  void setAll(std::string_view text) {
    state.assign(text);
    if (view) {
      view->horizontalScrollBar()->setValue(0);
      view->sync(true);
    }
  }
};

TEdit::TEdit(TWindowsObject* parent, int id, const std::string& text, int x, int y, int w, int h,
             int textLen, bool multiline)
    : TWindowsObject(parent), d_(std::make_unique<Impl>(this)) {
  (void)textLen;  // no limit of its own: the capacity is the view's limit
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  if (multiline) Attr.Style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
  d_->state.outOfSpace = [this] { ENErrSpace(); };
  if (!text.empty()) d_->setAll(text);
}

TEdit::~TEdit() {
  if (d_->repaintFlushId >= 0) unregisterRepaintFlush(d_->repaintFlushId);
  if (d_->view) d_->view->detach();
}

QWidget* TEdit::makeWidget(QWidget* parentWidget) {
  installAccessibility();
  auto* w = new DocumentView(parentWidget, &d_->state);  // owned by its Qt parent and the window tree
  d_->view = w;
  w->pasteText = [this](const QString& t) { insertClipboardText(t); };
  w->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
  w->setFrameShape((Attr.Style & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
  w->setVerticalScrollBarPolicy((Attr.Style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAsNeeded);
  w->setHorizontalScrollBarPolicy((Attr.Style & WS_HSCROLL) != 0 ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAsNeeded);
  if ((Attr.Style & ES_NOHIDESEL) != 0) {
    // Find leaves its match selected while the focus is in its dialog; keep it visible.
    QPalette p = w->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    w->setPalette(p);
  }
  w->setFont(d_->font);
  if (d_->repaintFlushId < 0)
    d_->repaintFlushId = registerRepaintFlush([impl = d_.get()] { impl->sync(); });
  w->sync(true);
  setWidget(w);
  return w;
}

void TEdit::Insert(std::string_view text) {
  EditModel& s = d_->state;
  const std::size_t start = s.selStart();
  const std::size_t end = s.selEnd();
  const char prev = s.text.byteBefore(start);
  // The fetch's pieces never hold a lone LF: they go in without a copy.
  std::string normalised;
  std::string_view bytes = text;
  if (hasLoneLf(prev, text)) {
    normalised = withCrLf(prev, text);
    bytes = normalised;
  }
  if (s.text.size() - (end - start) + bytes.size() > platformState().editCapacity) {
    // The user sees what did fit while the view says it is full.
    d_->sync();
    ENErrSpace();
    return;
  }
  s.replaceBytes(start, end, bytes);
  s.anchor = s.caret = start + bytes.size();
  d_->followCaret = true;
  d_->postSync();
}

int TEdit::GetNumLines() const { return static_cast<int>(d_->state.text.lineCount()); }

int TEdit::GetLineLength(int lineIndex) const {
  const LineText& t = d_->state.text;
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= t.lineCount()) return 0;
  return static_cast<int>(t.line(static_cast<std::size_t>(lineIndex)).size());
}

std::string TEdit::GetLine(int lineIndex, int maxChars) const {
  const LineText& t = d_->state.text;
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= t.lineCount() || maxChars <= 0)
    return std::string();
  return std::string(t.line(static_cast<std::size_t>(lineIndex)).substr(0, static_cast<std::size_t>(maxChars)));
}

std::string TEdit::GetText() const { return d_->state.text.bytes(); }

std::string_view TEdit::text() const { return d_->state.text.bytes(); }

int TEdit::GetTextLength() const { return static_cast<int>(d_->state.text.size()); }

void TEdit::SetText(const std::string& text) {
  const std::size_t size = text.size() + (hasLoneLf('\0', text) ? withCrLf('\0', text).size() - text.size() : 0);
  if (size > platformState().editCapacity) {
    d_->sync();
    ENErrSpace();
    return;
  }
  d_->setAll(text);
}

void TEdit::GetSelection(int& start, int& end) const {
  start = static_cast<int>(d_->state.selStart());
  end = static_cast<int>(d_->state.selEnd());
}

void TEdit::SetSelection(int start, int end) {
  EditModel& s = d_->state;
  const std::size_t a = s.snap(static_cast<std::size_t>(std::max(start, 0)));
  const std::size_t b = s.snap(static_cast<std::size_t>(std::max(end, 0)));
  s.anchor = std::min(a, b);
  s.caret = std::max(a, b);
  d_->followCaret = false;
  if (d_->view) d_->view->moveCaret(s.caret, true);
}

int TEdit::Search(int start, const std::string& text, bool caseSensitive) {
  if (text.empty()) return -1;
  const EditModel& s = d_->state;
  const std::size_t from = start < 0 ? s.selEnd() : s.snap(static_cast<std::size_t>(start));
  const QString needle = decodeLine(text);
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool asciiNeedle =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F; });
  auto [line, col] = s.text.locate(from);
  for (std::size_t i = line; i < s.text.lineCount(); ++i) {
    const std::string_view raw = s.text.line(i);
    const std::size_t fromByte = i == line ? col : 0;
    // Most documents and searches are plain ASCII: such a line needs no decoding unless it
    // holds the text's first letter, in either case.
    if (asciiNeedle && raw.size() < text.size() + fromByte) continue;
    if (asciiNeedle && caseSensitive && raw.substr(fromByte).find(text) == std::string_view::npos &&
        std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      continue;
    const QString shown = decodeLine(raw);
    const qsizetype at = shown.indexOf(needle, byteToShownColumn(raw, fromByte), cs);
    if (at < 0) continue;
    const std::size_t lineStart = s.text.lineStart(i);
    const std::size_t matchStart = lineStart + shownToByteColumn(raw, static_cast<int>(at));
    const std::size_t matchEnd = lineStart + shownToByteColumn(raw, static_cast<int>(at + needle.size()));
    SetSelection(static_cast<int>(matchStart), static_cast<int>(matchEnd));
    return static_cast<int>(matchStart);
  }
  return -1;
}

void TEdit::Copy() {
  if (d_->view)
    d_->view->copySelection();
  else if (d_->state.selStart() != d_->state.selEnd())
    QGuiApplication::clipboard()->setText(
        d_->state.heldText(d_->state.selStart(), d_->state.selEnd()));
}

void TEdit::Cut() {
  EditModel& s = d_->state;
  if (s.selStart() == s.selEnd()) return;
  QGuiApplication::clipboard()->setText(s.heldText(s.selStart(), s.selEnd()));
  const std::size_t start = s.selStart();
  s.replaceBytes(start, s.selEnd(), std::string_view(), EditModel::By::User);
  s.anchor = s.caret = start;
  if (d_->view) d_->view->sync(true);
}

void TEdit::Paste() { insertClipboardText(QGuiApplication::clipboard()->text()); }

void TEdit::insertClipboardText(const QString& text) {
  const QByteArray bytes = normalisedBreaks(text).toUtf8();
  const std::size_t start = d_->state.selStart();
  const std::string removed(d_->state.text.bytes().substr(start, d_->state.selEnd() - start));
  const std::size_t changes = d_->state.changes;
  Insert(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  // A paste is the user's own edit: Ctrl+Z takes it back.
  if (d_->state.changes != changes)
    d_->state.lastEdit = EditModel::UserEdit{
        start, removed, d_->state.text.bytes().substr(start, d_->state.caret - start)};
  // Pasted text is in view at once, not at the next pass of the event loop.
  d_->sync();
}

void TEdit::SetFont(const LOGFONT& lf) {
  d_->font = fixedFontFrom(lf);  // the same font as the list boxes
  if (d_->view) {
    d_->view->setFont(d_->font);
    d_->view->sync(false);
  }
}

void TEdit::Flush() { d_->sync(); }
