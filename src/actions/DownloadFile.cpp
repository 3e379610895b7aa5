#include "actions/DownloadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {
constexpr int CreateAttempts = 100;
}

std::optional<DownloadFile> DownloadFile::create(const std::string& finalPath) {
  // The rename at the end would replace whatever has the chosen name. A file the user may
  // not write, or something that is no regular file, is refused now, before any connection
  // is made, as opening it for writing would have been.
  struct stat existing {};
  if (::stat(finalPath.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || ::access(finalPath.c_str(), W_OK) != 0))
    return std::nullopt;
  const std::string dir = parentDirectory(finalPath);
  std::random_device rd;
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x%04x", static_cast<unsigned>(rd()),
                  static_cast<unsigned>(attempt));
    // A hidden name in the same directory, so the final rename never crosses file systems.
    std::string temp = dir + "/.skein-download-" + suffix + ".part";
    // 0666 less the umask: the finished file gets the permissions of any file the user saves.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
      ::close(fd);
      ::unlink(temp.c_str());
      return std::nullopt;
    }
    return DownloadFile(FilePtr(f), std::move(temp), finalPath);
  }
  return std::nullopt;
}

DownloadFile::DownloadFile(FilePtr f, std::string tempPath, std::string finalPath)
    : file_(std::move(f)), tempPath_(std::move(tempPath)), finalPath_(std::move(finalPath)) {}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : file_(std::move(other.file_)),
      tempPath_(std::move(other.tempPath_)),
      finalPath_(std::move(other.finalPath_)),
      done_(other.done_) {
  other.done_ = true;
}

DownloadFile::~DownloadFile() { discard(); }

bool DownloadFile::commit() {
  if (done_) return false;
  std::FILE* f = file_.release();
  bool written = f != nullptr;
  if (f) {
    written = !std::ferror(f);
    // A file replaced keeps who may read it: a private file must not become readable to all
    // by being downloaded again. Only the permission bits go over, never set-user-ID and the
    // like, which would widen what the new bytes may do.
    struct stat existing {};
    if (::stat(finalPath_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(::fileno(f), existing.st_mode & 0777) != 0)
      written = false;
    if (std::fclose(f) != 0) written = false;  // a full disk often shows only at the flush
  }
  if (!written || std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    ::unlink(tempPath_.c_str());
    done_ = true;
    return false;
  }
  done_ = true;
  return true;
}

void DownloadFile::discard() {
  if (done_) return;
  file_.reset();
  ::unlink(tempPath_.c_str());
  done_ = true;
}
