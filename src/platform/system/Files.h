#pragma once
// Small helpers for plain files: a stdio stream that closes itself, and a path's directory.

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
// A stdio stream closed when it goes; release() it to close it yourself and see the result.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The directory part of a path: "." when it has none, "/" for a file at the root.
std::string parentDirectory(const std::string& path);
