#pragma once
// Full-text search (type '7') and CSO phone-book (type '2') items run: the query is asked for
// in a dialog, then a browser window sends the request line and shows the answer.

#include <optional>
#include <string>

class TMainWindow;

// Opens a browser window for the pending request (HOST, PORT, COMD, TITLE, ITEMFLAG): the
// window fetches it while the frame creates it.
void openPendingRequest(TMainWindow& frame);

// Asks for search words (unless given) and opens the result menu in a new browser window.
void runSearchQuery(TMainWindow& frame, const std::optional<std::string>& words = std::nullopt);

// Asks for a name (unless given) and opens the CSO server's answer in a new browser window.
void runCsoQuery(TMainWindow& frame, const std::optional<std::string>& name = std::nullopt);
