#pragma once
// The text view's widget: draws the lines on the screen, and turns keys and the mouse into
// changes of the selection and the text of its model.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/controls/EditModel.h"

namespace textview {

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

class DocumentView : public QAbstractScrollArea, public EditObserver {
 public:
  explicit DocumentView(QWidget* parent, EditModel* state);
  ~DocumentView() override;

  // The owner goes before its widget when Qt deletes the widget later.
  void detach();
  EditModel* state() const { return s_; }

  // The owner's route for pasted and dropped text.
  std::function<void(const QString&)> pasteText;
  // Commands the owner adds to the context menu, after the view's own.
  struct ExtraCommand {
    QString text;
    std::function<bool()> enabled;
    std::function<void()> run;
  };
  std::vector<ExtraCommand> extraCommands;

  // The model's changes.
  void replacing(std::size_t start, std::size_t end, bool appended) override;
  void replaced(std::size_t start, std::size_t size) override;
  void reset() override;

  // The text changed from byte start on: shown offsets from there on are to be counted anew.
  void textChanged(std::size_t start);

  // Brings the scroll ranges up to date, scrolls the caret into view when asked, repaints.
  void sync(bool showCaret);
  void updateScrollBars();
  void ensureCaretVisible();

  // Offsets of the accessibility interface: UTF-16 units of the shown text, a line end
  // counting one. Counted per line once they are needed, and anew from a changed line on.
  std::size_t shownOffset(std::size_t pos);
  std::size_t positionOfShown(std::size_t offset);
  std::size_t shownLength();

  // Where the character at pos is drawn, in widget coordinates.
  QRect characterRect(std::size_t pos) const;

  // The text position under a point of the viewport.
  std::size_t positionAt(QPoint p) const;

  void moveCaret(std::size_t pos, bool select, bool keepColumn = false);
  // The user's typing (or an edit by a screen reader) replaces the selection.
  void typeText(const QString& typed);
  void selectAll();
  void copySelection() const;
  void cutSelection();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;

  // TAB goes into the text, as in any multi-line editor, and never moves the focus.
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  // Text dragged here from anywhere goes in where it is dropped, as a paste there would;
  // the view's own selection dragged within it moves.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

  void scrollContentsBy(int, int) override { viewport()->update(); }

 private:
  int lineHeight() const;
  // Lines that fit the viewport whole (at least one).
  int fullLines() const;
  qreal tabDistance() const;
  QPoint lineOrigin(std::size_t line) const;
  std::unique_ptr<QTextLayout> layOut(const QString& shown) const;
  void countShown(std::size_t upTo);
  void restartBlink();
  static bool isEditingKey(const QKeyEvent* k);
  static bool isTypedText(const QString& t);
  bool handleKey(QKeyEvent* e);

  // The position one character or word before or after pos; line ends are crossed whole.
  std::size_t stepFrom(std::size_t pos, bool forward, bool word) const;
  void moveBy(int what, bool select);
  void dragSelection();

  // X11's selection: what is selected is offered for the middle button.
  void offerSelection() const;
  void notifyCaret();
  void notifySelection();

  // Text the program appended since unannounced_, which screen readers hear of as one
  // insertion when the screen catches up: a streaming document is told a few times a
  // second, not once per line.
  void announceAppended();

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

}  // namespace textview
