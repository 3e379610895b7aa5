#pragma once
// The text view's model: the text, the selection and the user's last edit, with no widget.

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/controls/LineText.h"

namespace textview {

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
  std::size_t snap(std::size_t pos) const;

  // Decoded text of [start, end), lines joined by LF: as the screen shows it, or with the
  // document's own characters. The clipboard and a drag get what the document holds, not the
  // marks shown for control and direction characters (a real arrow or control picture in
  // the text stays what it is).
  enum class As { Shown, Held };
  QString decodedText(std::size_t start, std::size_t end, As as) const;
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
  bool undo();
  // The user's text replaces [start, end): typed (By::Typing, which the next key may extend
  // for undo), or pasted, dropped or cut (By::User). Every line it touches ends in one
  // encoding that shows what the user sees: text that fits keeps a Latin-1 line Latin-1,
  // and a line whose bytes would no longer show its characters (text beyond Latin-1 in a
  // Latin-1 line, two lines of different encodings joined) is written anew in UTF-8. False,
  // after the out-of-space notification, when the result would not fit the capacity.
  bool typeOver(std::size_t start, std::size_t end, const QString& typed, By by = By::Typing);
};

}  // namespace textview
