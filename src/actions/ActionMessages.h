#pragma once
// The texts and the status-line and message-box calls that the item actions share.

#include "app/MessageTexts.h"
#include "app/StatusLine.h"

class TWindowsObject;

namespace actiontext {
inline constexpr const char* GopherNotAvailable = "Gopher not available";
}  // namespace actiontext

// The box for a transfer cut off by a receive error (the number GETIMG handed back); none when
// there was no error or the user gave up, who knows why the transfer stopped.
void reportReceiveError(int error);

// An error box with the caption "Sorry!".
void sorry(TWindowsObject& owner, const char* text);
