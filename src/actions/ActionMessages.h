#pragma once
// The texts and the status-line and message-box calls that the item actions share.

class TWindowsObject;

namespace actiontext {
inline constexpr const char* LookingUp = "/ looking up address /";
inline constexpr const char* GopherNotAvailable = "Gopher not available";
inline constexpr const char* CouldNotSave = "Couldn't save file";
inline constexpr const char* Sorry = "Sorry!";
}  // namespace actiontext

// Shows text in the frame's status line, when there is one.
void setStatus(const char* text);

// An error box with the caption "Sorry!".
void sorry(TWindowsObject& owner, const char* text);
