#pragma once
// The two modal dialogs the item actions run, with the frame as parent.

#include <string>

class TMainWindow;

// The input dialog: caption, prompt, one field that starts with text and takes at most
// maxChars characters. On OK text holds what was entered; the result is IDOK (1) then.
int askForText(TMainWindow& frame, const std::string& caption, const std::string& prompt,
               std::string& text, int maxChars);

// The save dialog, proposing path; on OK path holds the chosen full path and the result is
// IDOK (1). Confirming an existing file asks before replacing it.
int askForSavePath(TMainWindow& frame, std::string& path);
