#pragma once
// Full-text search (type '7') and CSO phone-book (type '2') items: the texts of their dialogs
// and the request lines made of what the user types (actions/QueryDialogs.h asks for it).

#include <optional>
#include <string>
#include <string_view>

namespace queries {
inline constexpr const char* SearchCaption = "Search";
inline constexpr const char* SearchPrompt = "Enter test to search for :";
inline constexpr const char* CsoCaption = "CSO Name Server";
inline constexpr const char* CsoPrompt = "Search by name for :";
}  // namespace queries

// A request carries one line: a line end in text the user gave (pasted from a document, say)
// would end the request there and send the rest as further commands. The text up to its
// first CR or LF.
std::string_view toFirstLineEnd(std::string_view text);

// The search request line: the selector, a TAB, the words as typed up to their first line
// end, each TAB among them a blank, and CR LF.
std::string searchRequest(std::string_view selector, std::string_view words);

// The CSO query line for a name as typed up to its first line end, ended by a single LF. The
// words go as typed, blanks and TABs between them included, except a word that the server
// would read as more than a name (one holding a quote or a backslash, or the word return):
// that one goes as a quoted value, its quotes and backslashes escaped by a backslash.
std::string csoRequest(std::string_view name);
