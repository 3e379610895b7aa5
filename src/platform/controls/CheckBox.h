#pragma once
// A check box of a dialog laid out by resource name.

#include "platform/windows/WindowsObject.h"

inline constexpr int BF_UNCHECKED = 0;
inline constexpr int BF_CHECKED = 1;

// Bound to the check box with resourceId in the parent dialog's layout; it belongs to no
// group. An automatic check box: a click toggles it.
class TCheckBox : public TWindowsObject {
 public:
  TCheckBox(TWindowsObject* parent, int resourceId);
  ~TCheckBox() override;

  // BF_CHECKED checks the box; any other state unchecks it.
  void SetCheck(int state);
  int GetCheck() const;  // BF_UNCHECKED or BF_CHECKED

 protected:
  QWidget* makeWidget(QWidget* parentWidget) override;

 private:
  int state_ = BF_UNCHECKED;  // before the widget exists
};
