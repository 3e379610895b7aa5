#pragma once
// The desktop's clipboard, for text the program puts there itself.

#include <string>

// Puts text (UTF-8) on the clipboard, and on the X selection where there is one, so that
// both Ctrl+V and a middle click paste it.
void setClipboardText(const std::string& text);
