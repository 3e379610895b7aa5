#pragma once
// Actions for modal::Answers that work on a dialog laid out by resource name, by control id:
// type into one field, toggle a check box, press a key where the focus is, note what the
// dialog showed. all() runs several of them on the same dialog.

#include <map>
#include <string>
#include <vector>

#include <Qt>

#include "support/Modal.h"

namespace configactions {

// What the controls of the dialog showed when the action ran.
struct Shown {
  std::string caption;
  std::map<int, std::string> fields;  // edit id -> text (UTF-8)
  std::map<int, bool> checks;         // check box id -> checked
  std::map<int, std::string> texts;   // check box and button id -> text
  std::vector<std::string> labels;    // the static texts in layout order
  int focusId = 0;                    // the control that had the focus
};

modal::Action all(std::vector<modal::Action> steps);
modal::Action record(Shown& out);
// Clears the field (unless append) and types text into it key by key.
modal::Action typeInto(int id, const std::string& text, bool append = false);
// Clears the field and pastes text into it from the clipboard (Ctrl+V).
modal::Action pasteInto(int id, const std::string& text);
modal::Action toggle(int id);
// Gives the control the focus and sends it the key, as the keyboard would.
modal::Action key(int focusId, Qt::Key k);
// The close box of the dialog's caption.
modal::Action closeBox();

}  // namespace configactions
