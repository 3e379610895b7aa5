#pragma once
// Writing a text view's lines to a file: the overflow file of a document too large to show,
// and Save as.

#include <string>
#include <vector>

class TEdit;

enum class ViewWrite {
  Written,
  NotCreated,   // the file could not be created; nothing was written
  WriteFailed,  // created, but not every byte reached it (a full disk)
};

// The view's lines without their line ends, whole however long they are.
std::vector<std::string> viewLines(const TEdit& view);

// Creates path (an existing file is truncated) and writes every line followed by CR LF,
// except that the last line writes nothing when it is empty: a text that ends with its line
// end gives a file that ends with the last line of text and one CR LF.
ViewWrite writeViewLines(const std::vector<std::string>& lines, const std::string& path);
