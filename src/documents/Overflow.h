#pragma once
// Where the text of a document or CSO answer goes while it is fetched: into the view while
// it fits; once the view is full, to the overflow file the user chose (by way of MEMSAVE,
// appended to the file in pieces), or nowhere when the user chose none.

#include <string>
#include <string_view>

class TEdit;

namespace overflow {
// The most text kept waiting for an overflow file that cannot be written. Past it the rest
// of the document is dropped, with one "Couldn't save file".
inline constexpr std::size_t PendingMax = 4u * 1024u * 1024u;
}  // namespace overflow

// Puts one piece out, at the end of the view: what the user selects or scrolls to meanwhile
// stays as it is. Adding to a full view runs its out-of-space dialogue inside this
// call; when that leaves an overflow file in use, the piece that did not fit goes to the file.
// When the file cannot take the text and more than overflow::PendingMax waits for it, the
// overflow stops (SAVEDS 0) with "Couldn't save file" shown over the view.
void putOut(TEdit* view, std::string_view piece);

// At the end of the fetch: appends what MEMSAVE still holds to the overflow file. False when
// the file could not be opened or written; the text then stays in MEMSAVE and the caller
// tells the user ("Couldn't save file", "Sorry!").
bool finalFlush();

// At the end of the fetch: the final flush, then the file written beside the chosen name
// (overflowPart) replaces the file of that name. False when either fails; the file beside is
// removed then, the chosen name keeps what it had, the text the file never took stays in
// MEMSAVE, and the caller tells the user.
bool finishOverflow();

// For a fetch cut short: the overflow file is given up. The file beside the chosen name goes,
// the chosen name keeps what it had (or stays free), and nothing more goes to the file (SAVEDS
// 0, MEMSAVE empty). A device or pipe written as it is keeps what reached it.
void abandonOverflow();

// Appends text to the file at path byte for byte. False when it cannot be opened or written.
bool appendToFile(const std::string& path, std::string_view text);
