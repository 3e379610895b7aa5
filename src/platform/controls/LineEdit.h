#pragma once
// A single-line edit field of a dialog laid out by resource name.

#include <string>

#include "platform/windows/WindowsObject.h"

// Bound to the edit control with resourceId in the parent dialog's layout; its widget exists
// while the dialog runs. textLen counts a terminating NUL, as edit buffers always have: the
// user can enter at most textLen - 1 bytes (UTF-8), and never a line end. Text set by the
// program is shown in full even when it is longer, and given back as it was while the user
// leaves it alone; only reading it back with a smaller maxCount cuts it.
class TLineEdit : public TWindowsObject {
 public:
  TLineEdit(TWindowsObject* parent, int resourceId, int textLen);
  ~TLineEdit() override;

  // Shows text (UTF-8 where it is valid UTF-8, otherwise Latin-1), whatever its length.
  void SetText(const std::string& text);
  // The field's text as UTF-8, cut to maxCount - 1 bytes at a character boundary (a
  // maxCount below 1 gives the empty text). Returns the number of bytes in out.
  int GetText(std::string& out, int maxCount) const;

  int TextLimit() const { return textLen_ > 0 ? textLen_ - 1 : 0; }

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  std::string text_;  // what SetText gave before the widget existed
  int textLen_;
};
