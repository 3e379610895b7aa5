// The multi-line text view on QPlainTextEdit. Our side keeps the authoritative text as raw
// byte lines; the widget shows a decoded copy that is brought up to date in large blocks.

#include "platform/Edit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "platform/ShownText.h"
#include "platform/TextCut.h"
#include "platform/WindowSupport.h"

namespace {

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
constexpr std::size_t kLineEndSize = 2;  // CR LF
// Windows edit controls put tab stops every eight average characters.
constexpr int kTabColumns = 8;

QString decodeLine(std::string_view raw) {
  const auto size = static_cast<qsizetype>(raw.size());
  // A byte-order mark opening a line stays in it as U+FEFF (QString::fromUtf8 would drop it):
  // every shown column must stand for the bytes the column conversions count.
  QString s;
  if (isValidUtf8(raw)) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                  QStringDecoder::Flag::ConvertInitialBom);
    s = utf8(QByteArrayView(raw.data(), size));
  } else {
    s = QString::fromLatin1(raw.data(), size);
  }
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

// Size of text once inserted after a byte prev: a lone LF becomes CR LF.
std::size_t insertedSize(char prev, std::string_view text) {
  std::size_t size = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char before = i == 0 ? prev : text[i - 1];
    if (text[i] == '\n' && before != '\r') ++size;
  }
  return size;
}

// Splits text into lines at LF, dropping a CR just before an LF.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) {
      lines.emplace_back(text.substr(from));
      return lines;
    }
    std::size_t end = lf;
    if (end > from && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(from, end - from));
    from = lf + 1;
  }
}

QFont defaultViewFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::Monospace);
  f.setFixedPitch(true);
  return f;
}

}  // namespace

// The widget: a QPlainTextEdit that asks its view before the user changes anything, so that
// batched text is in place first and pasted or typed text respects the capacity.
class EditWidget : public QPlainTextEdit {
 public:
  explicit EditWidget(QWidget* parent) : QPlainTextEdit(parent) {}

  std::function<void()> beforeUserInput;
  std::function<void(const QString&)> pasteText;
  // True when growing the text by that many bytes would overflow (and the view said so).
  std::function<bool(std::size_t)> refuseGrowth;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (beforeUserInput) beforeUserInput();
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & Qt::ShiftModifier) != 0) {
      // Qt makes Shift+Enter a line break inside the line (U+2028), which our lines cannot
      // hold: it ends the line, as Enter does.
      QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(),
                      e->isAutoRepeat(), static_cast<quint16>(e->count()));
      keyPressEvent(&plain);
      e->setAccepted(plain.isAccepted());
      return;
    }
    const QString typed = e->text();
    const bool inserts =
        !typed.isEmpty() && (typed.at(0).unicode() >= 0x20 || typed == "\r" || typed == "\t");
    if (inserts && refuseGrowth) {
      const std::size_t grow =
          typed == "\r" ? kLineEndSize : static_cast<std::size_t>(typed.toUtf8().size());
      if (refuseGrowth(grow)) {
        e->accept();
        return;
      }
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (beforeUserInput) beforeUserInput();
    QPlainTextEdit::inputMethodEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (beforeUserInput) beforeUserInput();
    QPlainTextEdit::contextMenuEvent(e);
  }
  bool viewportEvent(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::DragEnter:
      case QEvent::Drop:
        if (beforeUserInput) beforeUserInput();
        break;
      default:
        break;
    }
    return QPlainTextEdit::viewportEvent(e);
  }
  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;  // handed to the caller, as Qt's own
    data->setText(unshown(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n')));
    return data;
  }
  // Paste and drop go through the view, which keeps the server's bytes and the capacity.
  void insertFromMimeData(const QMimeData* source) override {
    if (source == nullptr || !source->hasText()) return;
    if (pasteText) pasteText(source->text());
  }
};

struct TEdit::Impl {
  explicit Impl(TEdit* o) : owner(o) {}

  TEdit* owner;
  std::vector<std::string> lines{std::string()};
  std::size_t length = 0;  // bytes of the text, line ends counted as two
  // The selection, in bytes. While selectionInWidget is set the user has moved it in the
  // widget and these are stale.
  std::size_t selStart = 0;
  std::size_t selEnd = 0;
  bool selectionInWidget = false;
  // First of our lines that the widget does not show yet (kNoLine: it shows them all).
  std::size_t dirtyFrom = kNoLine;
  bool flushPosted = false;
  int updating = 0;  // our own changes to the widget, which the sync must not take back
  QFont font = defaultViewFont();
  QPointer<EditWidget> widget;
  // Context of the posted flush: it dies with us, and a flush not yet run goes with it.
  QObject flushContext;
  std::vector<QMetaObject::Connection> connections;
  int repaintFlushId = -1;  // our flush, registered with the blocking hook's repaint

  struct Updating {
    explicit Updating(Impl& i) : impl(i) { ++impl.updating; }
    ~Updating() { --impl.updating; }
    Updating(const Updating&) = delete;
    Updating& operator=(const Updating&) = delete;
    Impl& impl;
  };

  std::size_t lineStart(std::size_t line) const {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < line && i < lines.size(); ++i)
      pos += lines[i].size() + kLineEndSize;
    return pos;
  }

  // Line and byte column of a position; a position inside a line end counts as its line's end.
  std::pair<std::size_t, std::size_t> locate(std::size_t pos) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t end = start + lines[i].size();
      if (pos <= end || i + 1 == lines.size()) return {i, std::min(pos - start, lines[i].size())};
      if (pos < end + kLineEndSize) return {i, lines[i].size()};
      start = end + kLineEndSize;
    }
    return {lines.size() - 1, lines.back().size()};
  }

  // A position moved off the middle of a line end or of a UTF-8 sequence.
  std::size_t snap(std::size_t pos) const {
    pos = std::min(pos, length);
    auto [line, col] = locate(pos);
    const std::string& raw = lines[line];
    if (isValidUtf8(raw))
      while (col > 0 && col < raw.size() && (static_cast<unsigned char>(raw[col]) & 0xC0) == 0x80)
        --col;
    return lineStart(line) + col;
  }

  std::size_t prevByte(std::size_t pos) const {
    if (pos == length) {  // the fetch's case, once per piece: no walk through the lines
      if (!lines.back().empty()) return static_cast<unsigned char>(lines.back().back());
      return lines.size() > 1 ? '\n' : 0;
    }
    auto [line, col] = locate(pos);
    if (col > 0) return static_cast<unsigned char>(lines[line][col - 1]);
    return line > 0 ? '\n' : 0;
  }

  // The widget's document position of one of our positions (the widget shows every line).
  int shownPosition(std::size_t pos) const {
    auto [line, col] = locate(pos);
    const QTextBlock block = widget->document()->findBlockByNumber(static_cast<int>(line));
    if (!block.isValid()) return widget->document()->characterCount() - 1;
    return block.position() + byteToShownColumn(lines[line], col);
  }

  std::size_t positionOfShown(int shown) const {
    const QTextBlock block = widget->document()->findBlock(shown);
    if (!block.isValid()) return length;
    const auto line = static_cast<std::size_t>(block.blockNumber());
    if (line >= lines.size()) return length;
    return lineStart(line) + shownToByteColumn(lines[line], shown - block.position());
  }

  std::pair<std::size_t, std::size_t> selection() {
    if (selectionInWidget && widget) {
      flush();
      const QTextCursor c = widget->textCursor();
      selStart = positionOfShown(c.selectionStart());
      selEnd = positionOfShown(c.selectionEnd());
      selectionInWidget = false;
    }
    selStart = std::min(selStart, length);
    selEnd = std::clamp(selEnd, selStart, length);
    return {selStart, selEnd};
  }

  void showSelection() {
    if (!widget) return;
    Updating guard(*this);
    QTextCursor c(widget->document());
    if (selStart == length && selEnd == length) {
      c.movePosition(QTextCursor::End);
    } else {
      c.setPosition(shownPosition(selStart));
      c.setPosition(shownPosition(selEnd), QTextCursor::KeepAnchor);
    }
    widget->setTextCursor(c);
    widget->ensureCursorVisible();
  }

  QString shownText(std::size_t from, std::size_t to) const {
    QString s;
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) s += QChar(u'\n');
      s += decodeLine(lines[i]);
    }
    return s;
  }

  // Our own change to the widget must not land in its undo history: undoing it would take
  // back text the user never typed.
  void replaceShownBlocks(std::size_t firstBlock, std::size_t lastBlock, const QString& text) {
    Updating guard(*this);
    QTextDocument* doc = widget->document();
    doc->setUndoRedoEnabled(false);
    QTextCursor c(doc);
    const QTextBlock first = doc->findBlockByNumber(static_cast<int>(firstBlock));
    const QTextBlock last = doc->findBlockByNumber(static_cast<int>(lastBlock));
    c.setPosition(first.isValid() ? first.position() : doc->characterCount() - 1);
    if (last.isValid())
      c.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    else
      c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.insertText(text);
    doc->setUndoRedoEnabled(true);
  }

  void flush() {
    flushPosted = false;
    if (!widget || dirtyFrom == kNoLine) return;
    const std::size_t from = dirtyFrom;
    dirtyFrom = kNoLine;
    // The widget's last line may have been shown partly; it is shown again whole, since
    // whether a line is UTF-8 depends on all of its bytes.
    replaceShownBlocks(from, static_cast<std::size_t>(widget->document()->blockCount() - 1),
                       shownText(from, lines.size()));
    if (!selectionInWidget) showSelection();
  }

  void postFlush() {
    if (!widget || flushPosted) return;
    flushPosted = true;
    QMetaObject::invokeMethod(
        &flushContext, [this] { flush(); }, Qt::QueuedConnection);
  }

  // Appends at the end in place: a long line arriving in many pieces is not copied again
  // for each of them.
  void append(std::string_view text) {
    const std::size_t firstChanged = lines.size() - 1;
    std::size_t from = 0;
    for (;;) {
      const std::size_t lf = text.find('\n', from);
      const std::string_view part =
          text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
      lines.back().append(part);
      length += part.size();
      if (lf == std::string_view::npos) break;
      if (!lines.back().empty() && lines.back().back() == '\r') {
        lines.back().pop_back();
        --length;
      }
      lines.emplace_back();
      length += kLineEndSize;
      from = lf + 1;
    }
    if (widget) {
      dirtyFrom = std::min(dirtyFrom, firstChanged);
      postFlush();
    }
  }

  // Replaces [start, end) by text in our lines and in the widget.
  void replace(std::size_t start, std::size_t end, std::string_view text) {
    flush();
    auto [firstLine, firstCol] = locate(start);
    auto [lastLine, lastCol] = locate(end);
    std::string joined = lines[firstLine].substr(0, firstCol);
    joined.append(text);
    joined.append(lines[lastLine], lastCol);
    std::vector<std::string> fresh = splitLines(joined);
    const std::size_t freshCount = fresh.size();
    for (std::size_t i = firstLine; i <= lastLine; ++i) length -= lines[i].size();
    length -= (lastLine - firstLine) * kLineEndSize;
    for (const std::string& l : fresh) length += l.size();
    length += (freshCount - 1) * kLineEndSize;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(firstLine),
                lines.begin() + static_cast<std::ptrdiff_t>(lastLine) + 1);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(firstLine),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (widget)
      replaceShownBlocks(firstLine, lastLine, shownText(firstLine, firstLine + freshCount));
  }

  void setAll(std::string_view text) {
    lines = splitLines(text);
    length = 0;
    for (const std::string& l : lines) length += l.size();
    length += (lines.size() - 1) * kLineEndSize;
    selStart = selEnd = 0;
    selectionInWidget = false;
    dirtyFrom = kNoLine;
    if (widget) {
      Updating guard(*this);
      widget->setPlainText(shownText(0, lines.size()));
      showSelection();
    }
  }

  // The user changed the widget's text: take the changed lines back into ours. Lines before
  // the block of the change and after the last changed block are untouched on both sides.
  void takeUserChange(int position, int added) {
    if (updating != 0 || !widget) return;
    QTextDocument* doc = widget->document();
    const int docEnd = doc->characterCount() - 1;
    const QTextBlock firstBlock = doc->findBlock(std::clamp(position, 0, docEnd));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(position + added, 0, docEnd));
    const auto first = static_cast<std::size_t>(firstBlock.blockNumber());
    const auto last = static_cast<std::size_t>(lastBlock.blockNumber());
    const auto after = static_cast<std::size_t>(doc->blockCount()) - 1 - last;
    // While text is batched the widget shows our lines up to dirtyFrom, the last of them
    // perhaps only in part.
    const bool batched = dirtyFrom != kNoLine;
    const std::size_t shownLines = batched ? dirtyFrom + 1 : lines.size();
    if (first > shownLines || shownLines < after + first) {
      // Out of step (should not happen): take the whole text back.
      if (!batched) takeWholeText();
      return;
    }
    const std::size_t oldEnd = shownLines - after;  // one past the last old line replaced
    // User input flushes first, so a change of the partly shown line is Qt's own; the next
    // flush shows that line anew anyway.
    if (batched && oldEnd > dirtyFrom) return;
    std::vector<std::string> fresh;
    fresh.reserve(last - first + 1);
    // A change may be reported wider than it was; an unchanged line keeps its bytes whether
    // it lines up with the old lines from the front or from the back.
    const std::size_t freshCount = last - first + 1;
    // A changed line stays Latin-1 (where it can) when it came out of a Latin-1 line, even
    // one that was joined to it.
    bool latin1 = false;
    for (std::size_t k = first; k < oldEnd; ++k) latin1 = latin1 || !isValidUtf8(lines[k]);
    std::size_t i = 0;
    for (QTextBlock b = firstBlock; b.isValid() && b.blockNumber() <= lastBlock.blockNumber();
         b = b.next(), ++i) {
      const QString shown = b.text();
      const std::size_t front = first + i;
      const std::size_t fromBack = freshCount - i;  // this block's distance from oldEnd
      const bool hasFront = front < oldEnd;
      const bool hasBack = oldEnd >= first + fromBack;
      if (hasFront && decodeLine(lines[front]) == shown) {
        fresh.push_back(lines[front]);
      } else if (hasBack && decodeLine(lines[oldEnd - fromBack]) == shown) {
        fresh.push_back(lines[oldEnd - fromBack]);
      } else {
        fresh.push_back(encodeLine(shown, latin1));
      }
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(std::max(oldEnd, first)));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (lines.empty()) lines.emplace_back();
    if (batched) dirtyFrom = dirtyFrom + freshCount - (oldEnd - first);
    recount();
    selectionInWidget = true;
  }

  void takeWholeText() {
    std::vector<std::string> fresh;
    for (QTextBlock b = widget->document()->begin(); b.isValid(); b = b.next())
      fresh.push_back(encodeLine(b.text(), false));
    if (fresh.empty()) fresh.emplace_back();
    lines = std::move(fresh);
    recount();
  }

  void recount() {
    length = 0;
    for (const std::string& l : lines) length += l.size();
    length += (lines.size() - 1) * kLineEndSize;
  }

  // Bytes of the selection as the clipboard gets them: each line decoded as it is shown,
  // lines joined by LF.
  QString selectedShownText(std::size_t start, std::size_t end) const {
    auto [firstLine, firstCol] = locate(start);
    auto [lastLine, lastCol] = locate(end);
    QString out;
    for (std::size_t i = firstLine; i <= lastLine; ++i) {
      const std::string& raw = lines[i];
      const std::size_t from = i == firstLine ? firstCol : 0;
      const std::size_t to = i == lastLine ? lastCol : raw.size();
      if (i > firstLine) out += QChar(u'\n');
      QString shown = decodeLine(raw);
      const int a = byteToShownColumn(raw, from);
      const int b = byteToShownColumn(raw, to);
      // Control pictures are for the screen; the clipboard gets the characters themselves.
      out += unshown(shown.mid(a, b - a));
    }
    return out;
  }

  void connectWidget() {
    QTextDocument* doc = widget->document();
    connections.push_back(QObject::connect(
        doc, &QTextDocument::contentsChange, &flushContext,
        [this](int position, int /*removed*/, int added) { takeUserChange(position, added); }));
    connections.push_back(QObject::connect(widget.data(), &QPlainTextEdit::cursorPositionChanged,
                                           &flushContext, [this] {
                                             if (updating == 0) selectionInWidget = true;
                                           }));
    connections.push_back(
        QObject::connect(widget.data(), &QPlainTextEdit::selectionChanged, &flushContext, [this] {
          if (updating == 0) selectionInWidget = true;
        }));
    widget->beforeUserInput = [this] { flush(); };
    widget->pasteText = [this](const QString& t) { owner->insertClipboardText(t); };
    widget->refuseGrowth = [this](std::size_t grow) {
      auto [s, e] = selection();
      if (length - (e - s) + grow <= app().platform.editCapacity) return false;
      owner->ENErrSpace();
      return true;
    };
  }

  void applyFont() {
    if (!widget) return;
    widget->setFont(font);
    widget->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QChar(u' ')) * kTabColumns);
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
  if (!text.empty()) d_->setAll(text);
}

TEdit::~TEdit() {
  if (d_->repaintFlushId >= 0) unregisterRepaintFlush(d_->repaintFlushId);
  for (const auto& c : d_->connections) QObject::disconnect(c);
  if (d_->widget) {
    d_->widget->beforeUserInput = nullptr;
    d_->widget->pasteText = nullptr;
    d_->widget->refuseGrowth = nullptr;
  }
}

QWidget* TEdit::makeWidget(QWidget* parentWidget) {
  auto* w = new EditWidget(parentWidget);  // owned by its Qt parent and by the window tree
  d_->widget = w;
  w->setLineWrapMode(QPlainTextEdit::NoWrap);
  w->setReadOnly(false);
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
  d_->applyFont();
  {
    Impl::Updating guard(*d_);
    w->document()->setUndoRedoEnabled(false);
    w->setPlainText(d_->shownText(0, d_->lines.size()));
    w->document()->setUndoRedoEnabled(true);
  }
  d_->dirtyFrom = kNoLine;
  d_->connectWidget();
  if (d_->repaintFlushId < 0)
    d_->repaintFlushId = registerRepaintFlush([impl = d_.get()] { impl->flush(); });
  d_->showSelection();
  setWidget(w);
  return w;
}

void TEdit::Insert(const std::string& text) {
  auto [start, end] = d_->selection();
  const std::size_t grow = insertedSize(static_cast<char>(d_->prevByte(start)), text);
  if (d_->length - (end - start) + grow > app().platform.editCapacity) {
    // The user sees what did fit while the view says it is full.
    d_->flush();
    ENErrSpace();
    return;
  }
  if (start == end && end == d_->length)
    d_->append(text);
  else
    d_->replace(start, end, text);
  d_->selStart = d_->selEnd = start + grow;
  d_->selectionInWidget = false;
  if (d_->dirtyFrom == kNoLine) d_->showSelection();
}

int TEdit::GetNumLines() const { return static_cast<int>(d_->lines.size()); }

int TEdit::GetLineLength(int lineIndex) const {
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= d_->lines.size()) return 0;
  return static_cast<int>(d_->lines[static_cast<std::size_t>(lineIndex)].size());
}

std::string TEdit::GetLine(int lineIndex, int maxChars) const {
  if (lineIndex < 0 || static_cast<std::size_t>(lineIndex) >= d_->lines.size() || maxChars <= 0)
    return std::string();
  const std::string& line = d_->lines[static_cast<std::size_t>(lineIndex)];
  return line.substr(0, static_cast<std::size_t>(maxChars));
}

std::string TEdit::GetText() const {
  std::string out;
  out.reserve(d_->length);
  for (std::size_t i = 0; i < d_->lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += d_->lines[i];
  }
  return out;
}

int TEdit::GetTextLength() const { return static_cast<int>(d_->length); }

void TEdit::SetText(const std::string& text) {
  if (insertedSize(0, text) > app().platform.editCapacity) {
    d_->flush();
    ENErrSpace();
    return;
  }
  d_->setAll(text);
}

void TEdit::GetSelection(int& start, int& end) const {
  auto [s, e] = d_->selection();
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void TEdit::SetSelection(int start, int end) {
  const std::size_t s = d_->snap(static_cast<std::size_t>(std::max(start, 0)));
  const std::size_t e = d_->snap(static_cast<std::size_t>(std::max(end, 0)));
  d_->flush();
  d_->selStart = std::min(s, e);
  d_->selEnd = std::max(s, e);
  d_->selectionInWidget = false;
  d_->showSelection();
}

int TEdit::Search(int start, const std::string& text, bool caseSensitive) {
  if (text.empty()) return -1;
  std::size_t from = 0;
  if (start < 0) {
    from = d_->selection().second;
  } else {
    from = d_->snap(static_cast<std::size_t>(start));
  }
  const QString needle = decodeLine(text);
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  auto [line, col] = d_->locate(from);
  std::size_t lineStart = d_->lineStart(line);
  for (std::size_t i = line; i < d_->lines.size(); ++i) {
    const std::string& raw = d_->lines[i];
    const QString shown = decodeLine(raw);
    const int fromCol = i == line ? byteToShownColumn(raw, col) : 0;
    const qsizetype at = shown.indexOf(needle, fromCol, cs);
    if (at >= 0) {
      const std::size_t matchStart = lineStart + shownToByteColumn(raw, static_cast<int>(at));
      const std::size_t matchEnd =
          lineStart + shownToByteColumn(raw, static_cast<int>(at + needle.size()));
      SetSelection(static_cast<int>(matchStart), static_cast<int>(matchEnd));
      return static_cast<int>(matchStart);
    }
    lineStart += raw.size() + kLineEndSize;
  }
  return -1;
}

void TEdit::Copy() {
  auto [s, e] = d_->selection();
  if (s == e) return;
  QGuiApplication::clipboard()->setText(d_->selectedShownText(s, e));
}

void TEdit::Cut() {
  auto [s, e] = d_->selection();
  if (s == e) return;
  QGuiApplication::clipboard()->setText(d_->selectedShownText(s, e));
  d_->replace(s, e, std::string_view());
  d_->selStart = d_->selEnd = s;
  d_->selectionInWidget = false;
  d_->showSelection();
}

void TEdit::Paste() { insertClipboardText(QGuiApplication::clipboard()->text()); }

void TEdit::insertClipboardText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(u'\r'), QChar(u'\n'));
  const QByteArray bytes = t.toUtf8();
  Insert(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void TEdit::SetFont(const LOGFONT& lf) {
  d_->font = fixedFontFrom(lf);  // the same font as the list boxes
  d_->applyFont();
}

void TEdit::Flush() { d_->flush(); }
