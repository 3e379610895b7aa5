#pragma once
// Message-box texts that several commands show, so each reads the same wherever it appears.

namespace msgtext {
// The caption of every box that tells of a failure.
inline constexpr const char* Sorry = "Sorry!";
// A file the user asked for, or the overflow of a document, could not be written.
inline constexpr const char* CouldNotSave = "Couldn't save file";
// Printing cannot start: the print module is missing or broken (why follows on a line of its own).
inline constexpr const char* CouldNotPrint = "Couldn't print";
}  // namespace msgtext
