#include "platform/controls/DocumentAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>

#include "platform/controls/DocumentView.h"
#include "platform/controls/LineCoding.h"

namespace textview {

namespace {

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

}  // namespace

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

}  // namespace textview
