#include "actions/FileCreation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FilePtr createPrivateFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO planted at the name from blocking the open; it is refused below.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A second name for the file is refused as well: where the system lets anyone link to
  // our files, a hard link planted at the guessable name could point at one of our own
  // files elsewhere, and it would be emptied below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
    ::close(fd);
    return nullptr;
  }
  // Only now that the file is known to be ours is an older file of the same name emptied.
  if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  return FilePtr(f);
}
