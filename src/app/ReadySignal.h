#pragma once
// A word to whoever started the program and waits for it to be usable (the start-up
// benchmark, scripts): when the environment variable SKEIN_READY_FD names an open descriptor,
// the first menu window filled and painted writes its entry count and a LF there, once. The
// descriptor is then closed and the variable dropped, so programs started later inherit
// neither. Without the variable nothing happens.
//
// SKEIN_MENUS_FD does the same for every menu window filled and painted in the run, one line
// each, for a starter that waits for a window the running program opens later (an address
// handed over by a later start). Its descriptor stays open for the whole run but is closed
// in every program started from here; the variable is dropped when first looked at.

class TWindowsObject;

inline constexpr const char* ReadyVariable = "SKEIN_READY_FD";
inline constexpr const char* MenusShownVariable = "SKEIN_MENUS_FD";

// Called when a menu window has been filled with `entries` entries shown in `list`.
void announceMenuShown(TWindowsObject& list, int entries);
