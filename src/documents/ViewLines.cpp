#include "documents/ViewLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "platform/controls/Edit.h"
#include "platform/system/Files.h"

std::vector<std::string> viewLines(const TEdit& view) {
  std::vector<std::string> lines;
  const int count = view.GetNumLines();
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(view.GetLine(i, view.GetLineLength(i)));
  return lines;
}

namespace {
constexpr int CreateAttempts = 100;

// The file a save under path writes: a symbolic link's target, which the link keeps naming;
// empty for a link that leads nowhere.
std::string finalTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}
}  // namespace

std::string createBeside(const std::string& name) {
  const std::string path = finalTarget(name);
  if (path.empty()) return {};
  // The rename at the end replaces whatever has the name: a file the user may not write, or
  // something that is no regular file, is refused now, as opening it for writing would be.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || ::access(path.c_str(), W_OK) != 0))
    return {};
  const std::string dir = parentDirectory(path);
  std::random_device rd;
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x%04x", static_cast<unsigned>(rd()),
                  static_cast<unsigned>(attempt));
    // A hidden name in the same directory, so the rename never crosses file systems.
    std::string part = dir + "/.skein-save-" + suffix + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    ::close(fd);
    return part;
  }
  return {};
}

bool replaceWith(const std::string& part, const std::string& name) {
  const std::string path = finalTarget(name);
  // A private file must not become readable to all by being saved again.
  struct stat existing {};
  bool ok = !path.empty();
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ok = ::chmod(part.c_str(), existing.st_mode & 0777) == 0;
  if (ok && std::rename(part.c_str(), path.c_str()) == 0) return true;
  ::unlink(part.c_str());
  return false;
}

ViewWrite writeViewText(std::string_view text, const std::string& path) {
  std::string part;
  const ViewWrite written = writeViewTextBeside(text, path, part);
  if (written != ViewWrite::Written || part.empty()) return written;
  return replaceWith(part, path) ? ViewWrite::Written : ViewWrite::WriteFailed;
}

ViewWrite writeViewTextBeside(std::string_view text, const std::string& path, std::string& part) {
  part.clear();
  // A device or a pipe cannot be replaced: what is written goes where it leads, as it comes.
  struct stat st {};
  const bool inPlace = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  if (!inPlace) {
    part = createBeside(path);
    if (part.empty()) return ViewWrite::NotCreated;
  }
  const std::string& target = inPlace ? path : part;
  // Binary mode: the lines are the server's bytes and already end in CR LF as we write them.
  FilePtr file(std::fopen(target.c_str(), "wb"));
  if (!file) {
    if (!inPlace) ::unlink(part.c_str());
    part.clear();
    return ViewWrite::NotCreated;
  }
  // Only a last line with text in it lacks its line end.
  const bool lastLineEnded = text.empty() || text.back() == '\n';
  bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  if (!lastLineEnded && std::fwrite("\r\n", 1, 2, file.get()) != 2) ok = false;
  if (std::fclose(file.release()) != 0) ok = false;  // a full disk often shows only here
  if (ok) return ViewWrite::Written;
  if (!inPlace) ::unlink(part.c_str());
  part.clear();
  return ViewWrite::WriteFailed;
}
