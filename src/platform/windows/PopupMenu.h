#pragma once
// A context menu at the mouse pointer, run until the user chooses or dismisses it.

#include <string>
#include <vector>

class TWindowsObject;

struct PopupItem {
  std::string text;  // '&' before the mnemonic
  bool enabled = true;
};

// Shows the items over owner's widget at the pointer (at the widget's focus row when the
// pointer is elsewhere) and returns the index of the item chosen, or -1 when none was.
int popupMenu(TWindowsObject& owner, const std::vector<PopupItem>& items);
