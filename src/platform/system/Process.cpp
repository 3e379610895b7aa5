#include "platform/system/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

std::optional<std::vector<std::string>> splitCommandLine(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;  // a word has begun, even if it is still empty ("" or '')
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (i < n) {
    const char c = text[i];
    if (isBlank(c)) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
      ++i;
    } else if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i + 1, close - i - 1));
      inWord = true;
      i = close + 1;
    } else if (c == '"') {
      inWord = true;
      ++i;
      bool closed = false;
      while (i < n) {
        const char d = text[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\' && i + 1 < n) {
          const char e = text[i + 1];
          if (e == '$' || e == '`' || e == '"' || e == '\\') {
            word.push_back(e);
            i += 2;
            continue;
          }
          if (e == '\n') {  // a line continuation inside quotes disappears
            i += 2;
            continue;
          }
        }
        word.push_back(d);
        ++i;
      }
      if (!closed) return std::nullopt;
    } else if (c == '\\') {
      if (i + 1 >= n) return std::nullopt;
      if (text[i + 1] != '\n') {
        word.push_back(text[i + 1]);
        inWord = true;
      }
      i += 2;
    } else {
      word.push_back(c);
      inWord = true;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

unsigned resultForErrno(int err) {
  switch (err) {
    case ENOENT:
      return winexec::FileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return winexec::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return winexec::AccessDenied;
    case ENOEXEC:
    case ELIBBAD:
    case ETXTBSY:
      return winexec::BadFormat;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return winexec::OutOfResources;
    default:
      return winexec::OtherFailure;
  }
}

// Only async-signal-safe calls from here on: the parent may have other threads.
[[noreturn]] void reportAndExit(int fd, int err, int status) {
  const char* p = reinterpret_cast<const char*>(&err);
  std::size_t left = sizeof err;
  while (left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  ::_exit(status);
}

// Descriptors swept one by one where the kernel cannot mark them all at once, when the
// process limit gives no smaller bound.
constexpr int FdSweepMax = 1 << 20;

// Every descriptor the new program could inherit lies below this.
int descriptorBound() {
  struct rlimit rl {};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY ||
      rl.rlim_cur > static_cast<rlim_t>(FdSweepMax))
    return FdSweepMax;
  return static_cast<int>(rl.rlim_cur);
}

[[noreturn]] void execProgram(const char* path, char* const* argv, int reportFd, int fdBound) {
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Ignored signals survive exec; the new program expects the usual defaults.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGCHLD, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  // Our sockets and files are none of the new program's business.
  // Kernels before 5.11 refuse the flag; then each descriptor is marked on its own.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
    for (int fd = 3; fd < fdBound; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::execve(path, argv, environ);
  reportAndExit(reportFd, errno, 127);
}

}  // namespace

std::optional<std::string> findProgram(std::string_view program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string_view::npos) return std::string(program);
  const char* envPath = std::getenv("PATH");
  const std::string path = envPath ? envPath : "/usr/bin:/bin";
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";  // an empty PATH entry means the current directory
    std::string candidate = dir + "/" + std::string(program);
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

unsigned startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return winexec::FileNotFound;
  const std::optional<std::string> path = findProgram(argv.front());
  if (!path) return winexec::FileNotFound;

  // Everything the children need is prepared before fork.
  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  const int fdBound = descriptorBound();

  // The exec failure of the grandchild comes back through this pipe; a successful exec
  // closes it without a byte.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return winexec::OutOfResources;
  const int readFd = fds[0];
  const int writeFd = fds[1];

  const pid_t middle = ::fork();
  if (middle < 0) {
    const int err = errno;
    ::close(readFd);
    ::close(writeFd);
    return resultForErrno(err);
  }
  if (middle == 0) {
    // The intermediate child leaves at once, so the program is adopted by init and never
    // becomes our zombie; its own session keeps it apart from our terminal's signals.
    ::close(readFd);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) reportAndExit(writeFd, errno, 1);
    if (grandchild > 0) ::_exit(0);
    execProgram(path->c_str(), cargv.data(), writeFd, fdBound);
  }

  ::close(writeFd);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(middle, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  // Where someone set SIGCHLD to be ignored, the kernel reaps it for us (ECHILD).
  const bool middleFailed = reaped == middle && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  int childErr = 0;
  std::size_t got = 0;
  char* p = reinterpret_cast<char*>(&childErr);
  while (got < sizeof childErr) {
    const ssize_t r = ::read(readFd, p + got, sizeof childErr - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(readFd);
  if (got == 0) return middleFailed ? winexec::OtherFailure : winexec::Started;
  if (got < sizeof childErr) return winexec::OtherFailure;
  return resultForErrno(childErr);
}

unsigned WinExec(std::string_view programSetting, const std::vector<std::string>& extraArgs,
                 int nCmdShow) {
  (void)nCmdShow;
  std::optional<std::vector<std::string>> words = splitCommandLine(programSetting);
  if (!words || words->empty()) return winexec::FileNotFound;
  words->insert(words->end(), extraArgs.begin(), extraArgs.end());
  return startDetached(*words);
}
