#pragma once
// One transfer at a time. While a fetch or a download holds the socket session, the user may
// read, scroll, select and copy, move between windows and open the menus; a command that would
// start a second request, open a dialog or a window, or close the window being filled is
// refused with a beep and a word in the status line. Every such command asks
// refusedDuringTransfer first, and nothing else ever runs two transfers on the one session.

#include <chrono>
#include <string_view>

namespace transfertext {
// The status line's word for a refused command, and how long it stays before the spinner.
inline constexpr std::string_view BusyText = "Busy: Esc stops the transfer";
inline constexpr std::chrono::milliseconds BusyHold{1500};
}  // namespace transfertext

// Marks a fetch or a download under way, from its connect to its close.
class TransferScope {
 public:
  TransferScope();
  ~TransferScope();
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;
};

// Whether a fetch or a download holds the socket session.
bool transferUnderWay();

// The guard of every command that would start a request, open a dialog or a window: while a
// transfer is under way it beeps, shows transfertext::BusyText and returns true (the command does
// nothing); otherwise false.
bool refusedDuringTransfer();
