#pragma once
// A binary download in progress. The bytes go to a temporary file beside the chosen path,
// which replaces the chosen file only when the whole transfer arrived; a failed transfer
// leaves no partial file behind and keeps a file that already had the chosen name.

#include <cstdio>
#include <optional>
#include <string>

#include "actions/FileCreation.h"

class DownloadFile {
 public:
  // Creates the temporary file in the directory of finalPath; nothing when it cannot, or
  // when finalPath names something other than a regular file the user may write.
  static std::optional<DownloadFile> create(const std::string& finalPath);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&&) = delete;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~DownloadFile();

  std::FILE* file() const { return file_.get(); }
  const std::string& temporaryPath() const { return tempPath_; }

  // Closes the file and renames it over the chosen path; a file replaced so keeps its
  // permission bits, a new one has 0666 less the umask. False when a write failed or the
  // rename did; the temporary file is removed then.
  bool commit();
  // Closes and removes the temporary file.
  void discard();

 private:
  DownloadFile(FilePtr f, std::string tempPath, std::string finalPath);
  FilePtr file_;
  std::string tempPath_;
  std::string finalPath_;
  bool done_ = false;
};
