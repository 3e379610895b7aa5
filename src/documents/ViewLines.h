#pragma once
// Writing a text view's text to a file: the overflow file of a document too large to show,
// and Save as.

#include <string>
#include <string_view>
#include <vector>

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

// As writeViewText, but leaves the file beside path for more text to be appended; part is its
// path. Nothing is left when it fails. A device or a pipe under path is written as it is, and
// part is then empty.
ViewWrite writeViewTextBeside(std::string_view text, const std::string& path, std::string& part);

// A new empty file beside path, to replace path once written; empty when none can be made,
// or when path names something other than a regular file the user may write. A symbolic
// link stands for its target: the new file goes beside the target and replaces it, and a
// link that leads nowhere is refused.
std::string createBeside(const std::string& path);

// Renames part over path; a file replaced so keeps its permission bits. False when that
// fails; part is removed then.
bool replaceWith(const std::string& part, const std::string& path);
