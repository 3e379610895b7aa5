#pragma once
// Creating the files that transfers write. The working directory is often the shared /tmp and
// the names of temporary images are easy to guess, so files are never opened through a
// symbolic link or onto anything but a regular file of our own.

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens path for binary writing, emptied, creating it with mode 0600 when missing. Fails
// (null) when path is a symbolic link, is not a regular file, has further hard links, or
// belongs to someone else.
FilePtr createPrivateFile(const std::string& path);

// The directory part of a path ("." when it has none), for files created beside it.
std::string directoryOf(const std::string& path);
