#pragma once
// A file that takes a chosen name only once it is whole. Its bytes go to a new hidden file
// beside the name, in the same directory so that the final rename never crosses file systems,
// and the rename replaces what had the name in one step: a write that fails (a full disk, a
// transfer that broke off) leaves the name with the file it had, or with none.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/Files.h"

class ReplacingFile {
 public:
  // What the chosen name may be besides a regular file or nothing.
  struct Rules {
    // A symbolic link stands for its target, which the link keeps naming: the new file goes
    // beside the target and replaces it, and a link that leads nowhere is refused. Otherwise
    // the new file replaces the link itself.
    bool followLinks = false;
    // A device or a pipe, which a rename cannot replace, is opened and written as it is.
    // Otherwise it is refused.
    bool writeThroughDevices = false;
  };

  // Opens a new empty file beside name for writing, hidden as ".skein-<kind>-....part".
  // Nothing when none can be made (a missing directory), or when name is a file the user may
  // not write, a directory, or something else the rules do not take; nothing is made then.
  static std::optional<ReplacingFile> create(const std::string& name, std::string_view kind,
                                             Rules rules);

  // Renames part over name; a regular file replaced so keeps its permission bits, never
  // set-user-ID and the like. False when that fails; part is removed then.
  static bool replace(const std::string& part, const std::string& name, Rules rules);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the hidden file unless it was committed or kept.
  ~ReplacingFile();

  // The stream to write to; null once closed.
  std::FILE* file() const { return file_.get(); }
  // The file written: the hidden one, or the device or pipe written as it is.
  const std::string& path() const { return path_; }
  // Whether the name is written as it is, with nothing to rename at the end.
  bool writesThrough() const { return writesThrough_; }

  // Closes the stream and renames the hidden file over the name (see replace). False when a
  // write, the close or the rename failed; the hidden file is removed then.
  bool commit();
  // Closes the stream and removes the hidden file.
  void discard();
  // Closes the stream and leaves the hidden file for more to be appended by its path; the
  // caller replaces the name with it later (replace) or removes it. Gives its path, or
  // nothing when a write or the close failed (the file is removed then). Written through,
  // the path is empty: there is nothing to replace.
  std::optional<std::string> keep();

 private:
  ReplacingFile(FilePtr f, std::string path, std::string name, Rules rules, bool writesThrough);
  FilePtr file_;
  std::string path_;
  std::string name_;
  Rules rules_;
  bool writesThrough_ = false;
  bool done_ = false;
};
