#pragma once
// The texts and the status-line and message-box calls that the item actions share.

class TWindowsObject;

namespace actiontext {
inline constexpr const char* LookingUp = "/ looking up address /";
inline constexpr const char* GopherNotAvailable = "Gopher not available";
inline constexpr const char* CouldNotSave = "Couldn't save file";
inline constexpr const char* Sorry = "Sorry!";
}  // namespace actiontext

#include <string_view>

// Shows text in the frame's status line, when there is one.
void setStatus(std::string_view text);
// The same for a spinner step: the screen follows at most every few hundredths of a second.
void setProgress(std::string_view text);

// The box for a transfer cut off by a receive error (the number GETIMG handed back); none when
// there was no error or the user gave up, who knows why the transfer stopped.
void reportReceiveError(int error);

// An error box with the caption "Sorry!".
void sorry(TWindowsObject& owner, const char* text);
