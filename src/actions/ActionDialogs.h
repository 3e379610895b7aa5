#pragma once
// The two modal dialogs the item actions run, with the frame as parent.

#include <string>

#include "platform/dialogs/Dialog.h"

class TMainWindow;

// The input dialog: caption, prompt, one field of one line that starts with text and takes
// at most maxBytes bytes. On OK text holds what the field showed; the result is IDOK (1) then.
int askForText(TMainWindow& frame, const std::string& caption, const std::string& prompt,
               std::string& text, int maxBytes, FieldTabs tabs = FieldTabs::Keep);

// The save dialog, proposing path; on OK path holds the chosen full path and the result is
// IDOK (1). Confirming an existing file asks before replacing it.
int askForSavePath(TMainWindow& frame, std::string& path);
