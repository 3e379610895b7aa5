#include "resources/DialogResources.h"

namespace resources {

namespace {

DialogControl edit(int id, int y, bool autoHScroll) {
  return {ControlKind::Edit, id, "", 75, y, 130, 14, true, true, autoHScroll, 0};
}

DialogControl checkBox(int id, std::string_view text, int y) {
  return {ControlKind::AutoCheckBox, id, text, 9, y, 130, 14, false, true, false, 0};
}

DialogControl label(std::string_view text, int y, int labelFor) {
  return {ControlKind::LeftText, -1, text, 9, y, 65, 12, false, false, false, labelFor};
}

// The Configuration dialog. Four of the labels carry two blanks between their words.
const DialogLayout& configurationDialog() {
  static const DialogLayout layout{
      "Configuration",
      30,
      15,
      210,
      165,
      true,
      {
          edit(130, 6, true),
          edit(131, 26, false),
          edit(132, 46, true),
          edit(133, 66, true),
          edit(134, 86, true),
          checkBox(135, "Delete Temporary Image Files", 105),
          checkBox(136, "New Gopher on Startup", 122),
          checkBox(137, "Open Bookmarks on Startup", 139),
          label("Host  Name", 8, 130),
          label("Port  Number", 28, 131),
          label("Telnet  Application", 48, 132),
          label("TN3270 Application", 68, 133),
          label("Image  Viewer", 88, 134),
          {ControlKind::DefPushButton, 121, "Save", 160, 110, 32, 16, false, true, false, 0},
          {ControlKind::PushButton, 160, "Cancel", 160, 135, 32, 16, false, true, false, 0},
      }};
  return layout;
}

}  // namespace

const DialogLayout* findDialog(std::string_view name) {
  if (name == "DIALOG_1") return &configurationDialog();
  return nullptr;
}

}  // namespace resources
