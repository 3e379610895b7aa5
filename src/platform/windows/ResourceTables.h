#pragma once
// The formats of the resources the window layer builds from (menu bars, accelerator tables,
// icons, dialog layouts), and the tables the application hands over to look them up by name.
// Dialog positions and sizes are in dialog units (a quarter of the dialog font's average
// character width across, an eighth of its height down).

#include <string_view>
#include <vector>

namespace resources {

// One menu item; id 0 is a separator.
struct MenuItem {
  int id = 0;
  std::string_view text;
  bool grayed = false;
};

struct MenuPopup {
  std::string_view text;
  std::vector<MenuItem> items;
};

// Keys an accelerator can name.
enum class AccelKey { F3 };

struct Accelerator {
  AccelKey key;
  int command;
};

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

// The application's lookups by name; each may be left null.
struct Tables {
  const std::vector<MenuPopup>* (*findMenu)(std::string_view name) = nullptr;
  const std::vector<Accelerator>* (*findAccelerators)(std::string_view name) = nullptr;
  std::string_view (*iconPath)(std::string_view name) = nullptr;
  const DialogLayout* (*findDialog)(std::string_view name) = nullptr;
};

// Makes tables the ones the window layer looks its resources up in.
void useTables(const Tables& tables);

// The resource of that name in the tables handed over: null (or empty) when there is none.
const std::vector<MenuPopup>* menuNamed(std::string_view name);
const std::vector<Accelerator>* acceleratorsNamed(std::string_view name);
std::string_view iconPathNamed(std::string_view name);
const DialogLayout* dialogNamed(std::string_view name);

}  // namespace resources
