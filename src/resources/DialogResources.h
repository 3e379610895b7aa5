#pragma once
// Dialog layouts by resource name, as plain data: the platform's TDialog builds its controls
// from them, and the tables can be checked without a window. Positions and sizes are in
// dialog units (a quarter of the dialog font's average character width across, an eighth
// of its height down).

#include <string_view>
#include <vector>

namespace resources {

enum class ControlKind {
  Edit,           // a single-line edit field
  AutoCheckBox,   // a check box that toggles itself when clicked
  LeftText,       // a left-aligned static text
  PushButton,
  DefPushButton,  // the push button that Enter presses
};

struct DialogControl {
  ControlKind kind = ControlKind::LeftText;
  int id = -1;  // -1 for texts nothing refers to
  std::string_view text;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool border = false;
  bool tabStop = false;
  bool autoHScroll = false;  // an edit whose text may scroll past its visible width
  int labelFor = 0;          // the id of the control this text names, or 0
};

struct DialogLayout {
  std::string_view caption;
  int x = 0;  // from the owner's client area, in dialog units
  int y = 0;
  int w = 0;  // of the client area
  int h = 0;
  bool systemModal = false;
  // In resource order, which is also the tab order of the tab stops.
  std::vector<DialogControl> controls;
};

// The dialog layout of that name ("DIALOG_1"), or null.
const DialogLayout* findDialog(std::string_view name);

}  // namespace resources
