#pragma once
// A binary download in progress. The bytes go to a hidden file beside the chosen path, which
// replaces the chosen file only when the whole transfer arrived; a failed transfer leaves no
// partial file behind and keeps a file that already had the chosen name.

#include <optional>
#include <string>
#include <utility>

#include "platform/system/ReplacingFile.h"

class DownloadFile : public ReplacingFile {
 public:
  // The name is what the user chose: a symbolic link there is replaced, not followed (the
  // working directory is often the shared /tmp, where anyone may plant one), and a device or
  // a pipe is refused like any file the user may not write.
  static constexpr Rules DownloadRules{.followLinks = false, .writeThroughDevices = false};

  // Creates the temporary file in the directory of finalPath; nothing when it cannot, or
  // when finalPath names something other than a regular file the user may write.
  static std::optional<DownloadFile> create(const std::string& finalPath) {
    std::optional<ReplacingFile> file = ReplacingFile::create(finalPath, "download", DownloadRules);
    if (!file) return std::nullopt;
    return DownloadFile(std::move(*file));
  }

  const std::string& temporaryPath() const { return path(); }

  // commit() closes the file and renames it over the chosen path; a file replaced so keeps its
  // permission bits, a new one has 0666 less the umask. False when a write failed or the
  // rename did; the temporary file is removed then. discard() closes and removes it, as
  // leaving without commit does.

 private:
  explicit DownloadFile(ReplacingFile&& file) : ReplacingFile(std::move(file)) {}
};
