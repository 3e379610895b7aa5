#pragma once
// The texts and the status-line and message-box calls that the item actions share.

#include "app/MessageTexts.h"
#include "app/StatusLine.h"

class TWindowsObject;

namespace actiontext {
inline constexpr const char* GopherNotAvailable = "Gopher not available";
}  // namespace actiontext

// An error box with the caption "Sorry!".
void sorry(TWindowsObject& owner, const char* text);
