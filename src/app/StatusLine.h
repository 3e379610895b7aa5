#pragma once
// The frame's status line, as every fetch and transfer writes to it.

#include <string_view>

// Shows text in the frame's status line, when there is one.
void setStatus(std::string_view text);
// The same for a spinner step: the screen follows at most every few hundredths of a second.
void setProgress(std::string_view text);
