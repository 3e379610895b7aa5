#include "platform/controls/DocumentView.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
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
#include <QStyleHints>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/controls/LineCoding.h"
#include "platform/windows/WindowSupport.h"

namespace textview {

namespace {

// Space between the frame and the text, as Qt's own text views leave it.
constexpr int kMargin = 4;

}  // namespace

DocumentView::DocumentView(QWidget* parent, EditModel* state) : QAbstractScrollArea(parent), s_(state) {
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

DocumentView::~DocumentView() {
  if (s_ != nullptr) s_->observer = nullptr;
}

void DocumentView::detach() {
  if (s_ != nullptr) s_->observer = nullptr;
  s_ = nullptr;
}

void DocumentView::replacing(std::size_t start, std::size_t end, bool appended) {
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

void DocumentView::replaced(std::size_t start, std::size_t size) {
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

void DocumentView::reset() {
  unannounced_ = kNoLine;
  textChanged(0);
}

void DocumentView::textChanged(std::size_t start) {
  if (s_ == nullptr) return;
  const std::size_t line = s_->text.lineOf(std::min(start, s_->text.size()));
  shownValidLines_ = std::min(shownValidLines_, line);
}

void DocumentView::sync(bool showCaret) {
  if (s_ != nullptr) announceAppended();
  updateScrollBars();
  if (showCaret) ensureCaretVisible();
  viewport()->update();
  notifyCaret();
}

void DocumentView::updateScrollBars() {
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

void DocumentView::ensureCaretVisible() {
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

std::size_t DocumentView::shownOffset(std::size_t pos) {
  auto [line, col] = s_->text.locate(pos);
  countShown(line);
  return shownStarts_[line] + static_cast<std::size_t>(byteToShownColumn(s_->text.line(line), col));
}

std::size_t DocumentView::positionOfShown(std::size_t offset) {
  countShown(s_->text.lineCount() - 1);
  const auto it = std::upper_bound(shownStarts_.begin(),
                                   shownStarts_.begin() + static_cast<std::ptrdiff_t>(s_->text.lineCount()), offset);
  const auto line = static_cast<std::size_t>(it - shownStarts_.begin()) - 1;
  return s_->text.lineStart(line) +
         shownToByteColumn(s_->text.line(line), static_cast<int>(offset - shownStarts_[line]));
}

std::size_t DocumentView::shownLength() {
  const std::size_t last = s_->text.lineCount() - 1;
  countShown(last);
  return shownStarts_[last] + static_cast<std::size_t>(byteToShownColumn(s_->text.line(last), s_->text.line(last).size()));
}

QRect DocumentView::characterRect(std::size_t pos) const {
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

std::size_t DocumentView::positionAt(QPoint p) const {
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

void DocumentView::moveCaret(std::size_t pos, bool select, bool keepColumn) {
  s_->caret = pos;
  if (!select) s_->anchor = pos;
  if (!keepColumn) preferredX_ = -1;
  restartBlink();
  sync(true);
  notifySelection();
}

void DocumentView::paintEvent(QPaintEvent* e) {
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

void DocumentView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollBars();
}

bool DocumentView::event(QEvent* e) {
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

bool DocumentView::focusNextPrevChild(bool next) {
  if (s_ != nullptr) return false;
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void DocumentView::keyPressEvent(QKeyEvent* e) {
  if (s_ == nullptr || !handleKey(e)) e->ignore();
}

void DocumentView::mousePressEvent(QMouseEvent* e) {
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

void DocumentView::mouseMoveEvent(QMouseEvent* e) {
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

void DocumentView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = false;
  // A click inside the selection that dragged nothing puts the caret there.
  if (std::exchange(dragFrom_, std::nullopt) && s_ != nullptr)
    moveCaret(positionAt(e->position().toPoint()), false);
  offerSelection();
}

void DocumentView::dragEnterEvent(QDragEnterEvent* e) {
  if (s_ != nullptr && e->mimeData()->hasText())
    e->acceptProposedAction();
  else
    e->ignore();
}

void DocumentView::dragMoveEvent(QDragMoveEvent* e) {
  if (s_ != nullptr && e->mimeData()->hasText())
    e->acceptProposedAction();
  else
    e->ignore();
}

void DocumentView::dropEvent(QDropEvent* e) {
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
    // The place is kept as its line and column, counted from the text's end when it lies
    // after the selection: taking the selection out may write the joined line anew, in
    // other bytes, but the characters around the place stay.
    const LineText& t = s_->text;
    const auto [line, col] = t.locate(pos);
    const int column = byteToShownColumn(t.line(line), col);
    const std::size_t linesAfter = t.lineCount() - 1 - line;
    const int unitsAfter = byteToShownColumn(t.line(line), t.line(line).size()) - column;
    if (!s_->typeOver(start, end, QString(), EditModel::By::User)) {
      e->ignore();
      return;
    }
    const std::size_t to = pos > end ? t.lineCount() - 1 - linesAfter : line;
    const std::string_view raw = t.line(to);
    const int at = pos > end ? byteToShownColumn(raw, raw.size()) - unitsAfter : column;
    pos = t.lineStart(to) + shownToByteColumn(raw, at);
    movedWithin_ = true;
  }
  s_->anchor = s_->caret = pos;
  if (pasteText) pasteText(e->mimeData()->text());
  e->acceptProposedAction();
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent* e) {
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

void DocumentView::contextMenuEvent(QContextMenuEvent* e) {
  if (s_ == nullptr) return;
  // The menu runs a loop of its own, in which Exit or a signal may close the window: its
  // deletion waits until this handler has returned, with the menu that is a child of this view.
  DispatchScope scope;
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
  std::vector<std::pair<QAction*, std::function<void()>>> extras;
  if (!extraCommands.empty()) menu.addSeparator();
  for (const ExtraCommand& command : extraCommands) {
    QAction* action = menu.addAction(command.text);
    action->setEnabled(!command.enabled || command.enabled());
    extras.emplace_back(action, command.run);
  }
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
  for (const auto& [action, run] : extras)
    if (chosen == action && run) run();
}

void DocumentView::inputMethodEvent(QInputMethodEvent* e) {
  if (s_ != nullptr && !e->commitString().isEmpty()) typeText(e->commitString());
  e->accept();
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery q) const {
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

void DocumentView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  restartBlink();
}

void DocumentView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  blink_.stop();
  caretShown_ = false;
  viewport()->update();
}

void DocumentView::timerEvent(QTimerEvent* e) {
  if (e->timerId() != blink_.timerId()) {
    QAbstractScrollArea::timerEvent(e);
    return;
  }
  caretShown_ = !caretShown_;
  if (s_ != nullptr) viewport()->update(characterRect(s_->caret).translated(-viewport()->pos()).adjusted(-2, 0, 2, 0));
}

int DocumentView::lineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

int DocumentView::fullLines() const {
  return std::max(1, (viewport()->height() - 2 * kMargin) / lineHeight());
}

qreal DocumentView::tabDistance() const { return QFontMetricsF(font()).horizontalAdvance(u' ') * kTabColumns; }

QPoint DocumentView::lineOrigin(std::size_t line) const {
  const long long row = static_cast<long long>(line) - verticalScrollBar()->value();
  return QPoint(kMargin - horizontalScrollBar()->value(), kMargin + static_cast<int>(row) * lineHeight());
}

std::unique_ptr<QTextLayout> DocumentView::layOut(const QString& shown) const {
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

void DocumentView::countShown(std::size_t upTo) {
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

void DocumentView::restartBlink() {
  caretShown_ = true;
  const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  if (period > 0 && hasFocus())
    blink_.start(period, this);
  else
    blink_.stop();
  viewport()->update();
}

bool DocumentView::isEditingKey(const QKeyEvent* k) {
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

bool DocumentView::isTypedText(const QString& t) {
  return !t.isEmpty() && (t.at(0) == u'\t' || (t.at(0).unicode() >= 0x20 && t.at(0).unicode() != 0x7F));
}

bool DocumentView::handleKey(QKeyEvent* e) {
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

std::size_t DocumentView::stepFrom(std::size_t pos, bool forward, bool word) const {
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

void DocumentView::moveBy(int what, bool select) {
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

void DocumentView::typeText(const QString& typed) {
  if (s_ == nullptr) return;
  if (!s_->typeOver(s_->selStart(), s_->selEnd(), typed)) return;
  preferredX_ = -1;
  restartBlink();
  sync(true);
}

void DocumentView::selectAll() {
  s_->anchor = 0;
  moveCaret(s_->text.size(), true);
  offerSelection();
}

void DocumentView::copySelection() const {
  if (s_ == nullptr || s_->selStart() == s_->selEnd()) return;
  QGuiApplication::clipboard()->setText(s_->heldText(s_->selStart(), s_->selEnd()));
}

void DocumentView::cutSelection() {
  if (s_ == nullptr || s_->selStart() == s_->selEnd()) return;
  copySelection();
  if (s_->typeOver(s_->selStart(), s_->selEnd(), QString(), EditModel::By::User)) sync(true);
}

void DocumentView::dragSelection() {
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
  if (s_ != nullptr && done == Qt::MoveAction && !movedWithin_ && s_->changes == changes &&
      s_->typeOver(start, end, QString(), EditModel::By::User))
    sync(true);
}

void DocumentView::offerSelection() const {
  QClipboard* c = QGuiApplication::clipboard();
  if (s_ == nullptr || !c->supportsSelection() || s_->selStart() == s_->selEnd()) return;
  c->setText(s_->heldText(s_->selStart(), s_->selEnd()), QClipboard::Selection);
}

void DocumentView::notifyCaret() {
  if (s_ == nullptr || !QAccessible::isActive()) return;
  QAccessibleTextCursorEvent event(this, static_cast<int>(shownOffset(s_->caret)));
  QAccessible::updateAccessibility(&event);
}

void DocumentView::notifySelection() {
  if (s_ == nullptr || !QAccessible::isActive()) return;
  QAccessibleTextSelectionEvent event(this, static_cast<int>(shownOffset(s_->selStart())),
                                      static_cast<int>(shownOffset(s_->selEnd())));
  event.setCursorPosition(static_cast<int>(shownOffset(s_->caret)));
  QAccessible::updateAccessibility(&event);
}

void DocumentView::announceAppended() {
  const std::size_t from = std::exchange(unannounced_, kNoLine);
  if (from == kNoLine || s_ == nullptr || !QAccessible::isActive() || from >= s_->text.size()) return;
  QAccessibleTextInsertEvent event(this, static_cast<int>(shownOffset(from)),
                                   s_->shownText(from, s_->text.size()));
  QAccessible::updateAccessibility(&event);
}

}  // namespace textview
