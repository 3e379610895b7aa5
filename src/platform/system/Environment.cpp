#include "platform/system/Environment.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/system/Types.h"

namespace {

const char* nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

std::string homeDirectory() {
  if (const char* home = nonEmptyVariable("HOME")) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir)
    return result->pw_dir;
  return {};
}

// Creates dir and any missing parents, each with mode 0700; existing ones are left alone.
void makeDirectories(const std::string& dir) {
  struct stat st {};
  if (dir.empty() || ::stat(dir.c_str(), &st) == 0) return;
  for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos < dir.size() && dir[pos] != '/') continue;
    const std::string prefix = dir.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

std::string workingDirectoryFromEnvironment() {
  if (const char* temp = nonEmptyVariable("TEMP")) return temp;
  if (const char* tmpdir = nonEmptyVariable("TMPDIR")) return tmpdir;
  return "/tmp";
}

std::string ownProgramFile() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

std::string currentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

bool enterWorkingDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  return ::chdir(dir.c_str()) == 0;
}

std::string GetWindowsDirectory() {
  std::string dir;
  // Relative paths in XDG_CONFIG_HOME are to be ignored: they would depend on the
  // current directory, which start-up has just changed.
  if (const char* config = nonEmptyVariable("XDG_CONFIG_HOME"); config && *config == '/') {
    dir = config;
  } else if (std::string home = homeDirectory(); !home.empty()) {
    dir = home + (home.back() == '/' ? "" : "/") + ".config";
  } else {
    // No home directory at all: the settings live in the working directory.
    dir = ".";
  }
  makeDirectories(dir);
  return dir;
}

void getdate(DateRecord& date) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) {
    date = DateRecord{};
    return;
  }
  date.da_year = local.tm_year + 1900;
  date.da_mon = static_cast<signed char>(local.tm_mon + 1);
  date.da_day = static_cast<signed char>(local.tm_mday);
}

void setdisk(int) {}

int getdisk() { return 0; }

std::string_view stripDrivePrefix(std::string_view program) {
  if (program.size() >= 2 && program[1] == ':' &&
      ((program[0] >= 'A' && program[0] <= 'Z') || (program[0] >= 'a' && program[0] <= 'z')))
    program.remove_prefix(2);
  return program;
}

void removeOwnFiles(const std::string& dir, const std::function<bool(std::string_view)>& match) {
  if (dir.empty()) return;
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* listing = ::fdopendir(dirFd);
  if (listing == nullptr) {
    ::close(dirFd);
    return;
  }
  // Collected first: unlinking while readdir runs may make it skip or repeat entries.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing))
    if (match(entry->d_name)) names.emplace_back(entry->d_name);
  const uid_t me = ::geteuid();
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
    ::unlinkat(dirFd, name.c_str(), 0);
  }
  ::closedir(listing);  // closes dirFd as well
}
