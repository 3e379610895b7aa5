#include "platform/system/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

namespace {
constexpr int CreateAttempts = 100;

// The file that a write under name replaces: with links followed, a symbolic link's target,
// empty for a link that leads nowhere; otherwise name itself.
std::string replacedFile(const std::string& name, ReplacingFile::Rules rules) {
  struct stat st {};
  if (!rules.followLinks || ::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}
}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(const std::string& name, std::string_view kind,
                                                   Rules rules) {
  const std::string target = replacedFile(name, rules);
  if (target.empty()) return std::nullopt;
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && rules.writeThroughDevices && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    // A device or a pipe cannot be replaced: what is written goes where it leads, as it comes.
    FilePtr f(std::fopen(target.c_str(), "wb"));
    if (!f) return std::nullopt;
    return ReplacingFile(std::move(f), target, target, rules, true);
  }
  // The rename at the end would replace whatever has the name. A file the user may not write,
  // or something that is no regular file, is refused now, before anything is written, as
  // opening it for writing would have been.
  if (exists && (!S_ISREG(existing.st_mode) || ::access(target.c_str(), W_OK) != 0))
    return std::nullopt;
  const std::string dir = parentDirectory(target);
  std::random_device rd;
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x%04x", static_cast<unsigned>(rd()),
                  static_cast<unsigned>(attempt));
    std::string part = dir + "/.skein-" + std::string(kind) + "-" + suffix + ".part";
    // 0666 less the umask: a new file gets the permissions of any file the user saves.
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
      ::close(fd);
      ::unlink(part.c_str());
      return std::nullopt;
    }
    return ReplacingFile(FilePtr(f), std::move(part), name, rules, false);
  }
  return std::nullopt;
}

bool ReplacingFile::replace(const std::string& part, const std::string& name, Rules rules) {
  const std::string target = replacedFile(name, rules);
  // A file replaced keeps who may read it: a private file must not become readable to all by
  // being written again. Only the permission bits go over, never set-user-ID and the like,
  // which would widen what the new bytes may do.
  struct stat existing {};
  bool ok = !target.empty();
  if (ok && ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ok = ::chmod(part.c_str(), existing.st_mode & 0777) == 0;
  if (ok && std::rename(part.c_str(), target.c_str()) == 0) return true;
  ::unlink(part.c_str());
  return false;
}

ReplacingFile::ReplacingFile(FilePtr f, std::string path, std::string name, Rules rules,
                             bool writesThrough)
    : file_(std::move(f)),
      path_(std::move(path)),
      name_(std::move(name)),
      rules_(rules),
      writesThrough_(writesThrough) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      rules_(other.rules_),
      writesThrough_(other.writesThrough_),
      done_(other.done_) {
  other.done_ = true;
}

ReplacingFile::~ReplacingFile() { discard(); }

std::optional<std::string> ReplacingFile::keep() {
  if (done_) return std::nullopt;
  done_ = true;
  std::FILE* f = file_.release();
  bool written = f != nullptr;
  if (f) {
    written = !std::ferror(f);
    if (std::fclose(f) != 0) written = false;  // a full disk often shows only at the flush
  }
  if (!written) {
    if (!writesThrough_) ::unlink(path_.c_str());
    return std::nullopt;
  }
  return writesThrough_ ? std::string() : path_;
}

bool ReplacingFile::commit() {
  std::optional<std::string> part = keep();
  if (!part) return false;
  return part->empty() || replace(*part, name_, rules_);
}

void ReplacingFile::discard() {
  if (done_) return;
  file_.reset();
  if (!writesThrough_) ::unlink(path_.c_str());
  done_ = true;
}
