#include "platform/system/HandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <pwd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace instance {

namespace {

// Each address travels as 'A', its bytes and a NUL; a lone NUL ends the batch. The program
// that takes the batch answers Reply.
constexpr char AddressMark = 'A';
// Later starts that may wait for the running program to take their connection.
constexpr int ListenBacklog = 16;
// How long a later start waits for the running program's answer before starting a program
// of its own. The running program answers from its event loop, also during a fetch.
constexpr auto AnswerWait = std::chrono::seconds(10);

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A name for the display that the same display always gets: ":0" and ":0.0" are one display.
std::string displayKey() {
  std::string platform = environment("QT_QPA_PLATFORM");
  platform = platform.substr(0, platform.find_first_of(";:"));
  if (!platform.empty() && platform != "xcb" && platform.rfind("wayland", 0) != 0) return {};
  std::string key;
  const std::string wayland = environment("WAYLAND_DISPLAY");
  const std::string x11 = environment("DISPLAY");
  if (!wayland.empty() && platform != "xcb") {
    key = "wayland-" + wayland;
  } else if (!x11.empty()) {
    std::string display = x11;
    const std::size_t colon = display.rfind(':');
    if (colon != std::string::npos) {
      const std::size_t dot = display.find('.', colon);
      if (dot != std::string::npos) display.erase(dot);
    }
    key = "x11-" + display;
  } else {
    return {};
  }
  for (char& c : key) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                       c == '-' || c == '.' || c == '_' || c == ':';
    if (!plain) c = '_';
  }
  return key;
}

// The folder holds the socket; a folder that others may enter or that is not ours would let
// them reach the program or put a socket of theirs in its place.
bool ownPrivateFolder(const std::string& path, bool create) {
  if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // Only our own folder is tightened; one that was made 0700 stays so.
  if (ok && create && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

// The user's login name, or the user id where the system knows no name for it.
std::string userName() {
  const uid_t uid = ::geteuid();
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && *found->pw_name != '\0' && std::strchr(found->pw_name, '/') == nullptr)
    return found->pw_name;
  return std::to_string(uid);
}

// The runtime folder of a session that names none: runtime-<user> in the temporary folder
// ($TMPDIR, else /tmp), as Qt makes its own. Made with mode 0700 when missing; one that is
// not a folder of ours with exactly that mode is refused (empty), since anyone who could
// enter it could reach the program or put a socket of theirs there.
std::string fallbackRuntimeFolder() {
  std::string temp = environment("TMPDIR");
  if (temp.empty()) temp = "/tmp";
  if (temp.front() != '/') return {};
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  const std::string folder = (temp == "/" ? "" : temp) + "/runtime-" + userName();
  const bool made = ::mkdir(folder.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return {};
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  // The umask may have taken bits from a folder we just made; one we did not make is taken
  // only as it is.
  if (ok && made && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0;
  ok = ok && (st.st_mode & 07777) == 0700;
  ::close(fd);
  return ok ? folder : std::string();
}

bool readReply(int fd) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (got.size() < Reply.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buf[16];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return std::string_view(got).substr(0, Reply.size()) == Reply;
}

// The address of the socket at path; false when the path does not fit in one.
bool socketAddress(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// A local socket connected to path, or -1.
int connectTo(const std::string& path) {
  sockaddr_un addr;
  if (!socketAddress(path, addr)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// The user id at the other end of a connected local socket, or -1.
long peerUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return static_cast<long>(cred.uid);
}

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A socket bound at path and listening, or -1 with errno set.
int listenAt(const std::string& path) {
  sockaddr_un addr;
  if (!socketAddress(path, addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, ListenBacklog) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

std::string batchOf(const std::vector<std::string>& addresses) {
  std::string batch;
  for (const std::string& a : addresses) {
    batch.push_back(AddressMark);
    batch.append(a);
    batch.push_back('\0');
  }
  batch.push_back('\0');
  return batch;
}

Batch readBatch(std::string_view received) {
  using Kind = Batch::Kind;
  Batch batch;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t nul = received.find('\0', pos);
    if (nul == std::string_view::npos)
      return Batch{received.size() > BatchMax ? Kind::Foreign : Kind::Partial, {}};
    const std::string_view item = received.substr(pos, nul - pos);
    pos = nul + 1;
    if (item.empty()) break;
    if (item.front() != AddressMark) return Batch{Kind::Foreign, {}};
    batch.addresses.emplace_back(item.substr(1));
  }
  if (pos > BatchMax) return Batch{Kind::Foreign, {}};
  batch.kind = Kind::Whole;
  return batch;
}

std::string socketPath() {
  std::string runtime = environment("XDG_RUNTIME_DIR");
  if (runtime.empty()) runtime = fallbackRuntimeFolder();
  if (runtime.empty() || runtime.front() != '/') return {};
  const std::string display = displayKey();
  if (display.empty()) return {};
  if (!ownPrivateFolder(runtime, false)) return {};
  const std::string folder = runtime + "/skein";
  if (!ownPrivateFolder(folder, true)) return {};
  const std::string path = folder + "/" + display + ".socket";
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return path;
}

bool handOver(const std::string& path, const std::vector<std::string>& addresses) {
  const int fd = connectTo(path);
  if (fd < 0) return false;
  // The folder is ours, but a program of another user must never get our addresses.
  bool ok = peerUser(fd) == static_cast<long>(::geteuid());
  if (ok) {
    ok = sendAll(fd, batchOf(addresses)) && readReply(fd);
  }
  ::close(fd);
  return ok;
}

StartTurn::StartTurn(const std::string& socketPath) {
  if (socketPath.empty()) return;
  // Beside the socket, in the folder only this user may enter.
  const std::string lockPath = socketPath + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return;
    }
    ::usleep(20'000);
  }
  fd_ = fd;
}

StartTurn::~StartTurn() {
  if (fd_ >= 0) ::close(fd_);  // closing gives the turn to the next start
}

}  // namespace instance
