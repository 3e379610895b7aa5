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

// Creates path (an existing file is truncated) and writes a view's text, whose lines end in
// CR LF, as lines each followed by CR LF, except that the last line writes nothing when it is
// empty: a text that ends with its line end gives a file that ends with the last line of text
// and one CR LF. The text goes out as it is kept, in one piece, however large.
ViewWrite writeViewText(std::string_view text, const std::string& path);
