#pragma once
// Writing a text view's text to a file: the overflow file of a document too large to show,
// and Save as.

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/ReplacingFile.h"

class TEdit;

enum class ViewWrite {
  Written,
  NotCreated,   // the file could not be created; nothing was written
  WriteFailed,  // created, but not every byte reached it (a full disk)
};

// The view's lines without their line ends, whole however long they are.
std::vector<std::string> viewLines(const TEdit& view);

// Writes a view's text, whose lines end in CR LF, to path as lines each followed by CR LF,
// except that the last line writes nothing when it is empty: a text that ends with its line
// end gives a file that ends with the last line of text and one CR LF. The text goes out as
// it is kept, in one piece, however large. It is written beside path first and replaces
// path only once all of it is there: a write that fails leaves no file under path and a file
// that already had the name as it was.
ViewWrite writeViewText(std::string_view text, const std::string& path);

// How a save treats the chosen name: a symbolic link stands for its target, which is written
// beside and replaced, and a device or a pipe is written as it is.
inline constexpr ReplacingFile::Rules SaveRules{.followLinks = true, .writeThroughDevices = true};

// As writeViewText, but leaves the file beside path for more text to be appended; part is its
// path, for ReplacingFile::replace with SaveRules once complete. Nothing is left when it
// fails. A device or a pipe under path is written as it is, and part is then empty.
ViewWrite writeViewTextBeside(std::string_view text, const std::string& path, std::string& part);
