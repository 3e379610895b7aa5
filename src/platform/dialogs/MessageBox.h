#pragma once

#include <string>

class TWindowsObject;

// Message boxes. owner may be null. Returns IDOK, IDYES or IDNO.
int MessageBox(TWindowsObject* owner, const std::string& text, const std::string& caption,
               unsigned style);

// The display's bell: the sound (or flash) of a key that does nothing now.
void MessageBeep();
