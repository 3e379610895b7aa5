#pragma once

#include <string>
#include <vector>

// A menu bar loaded by resource name; items addressed by command id.
class TMenu {
 public:
  virtual ~TMenu() = default;
  // MF_ENABLED or MF_GRAYED; returns the previous state, or -1 for an unknown id.
  virtual int EnableMenuItem(int id, unsigned flags) = 0;
  virtual bool IsEnabled(int id) const = 0;
  // The item text as the resource gives it ('&' before the mnemonic); empty for unknown ids.
  virtual std::string ItemText(int id) const = 0;
  // Chooses the item as the user would: nothing happens while it is grayed. False then, and
  // for unknown ids.
  virtual bool Choose(int id) = 0;
  // Texts of the pop-ups in menu-bar order, and the item ids of one pop-up (0 for separators).
  virtual std::vector<std::string> PopupTexts() const = 0;
  virtual std::vector<int> PopupItemIds(int popupIndex) const = 0;
  // The entries the "&Window" pop-up lists for the open children, as it shows them now.
  virtual std::vector<std::string> ChildListTexts() = 0;
};
