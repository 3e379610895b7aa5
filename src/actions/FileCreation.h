#pragma once
// Creating the files that transfers write. The working directory is often the shared /tmp and
// the names of temporary images are easy to guess, so files are never opened through a
// symbolic link or onto anything but a regular file of our own.

#include <string>

#include "platform/system/Files.h"  // FilePtr, parentDirectory

// Opens path for binary writing, emptied, creating it with mode 0600 when missing. Fails
// (null) when path is a symbolic link, is not a regular file, has further hard links, or
// belongs to someone else.
FilePtr createPrivateFile(const std::string& path);
