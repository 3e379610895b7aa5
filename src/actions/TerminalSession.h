#pragma once
// Telnet (type '8') and tn3270 (type 'T') items: an external terminal program is started with
// the host and, where it names one, the port.

#include <string_view>

class TMainWindow;

// Starts the terminal program for the pending request; itemType is '8' or 'T', portField the
// whole port field of the item's site record.
void startTerminalSession(TMainWindow& frame, char itemType, std::string_view portField);
