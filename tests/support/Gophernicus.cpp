#include "support/Gophernicus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/ScriptedServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* GophernicusPath = "/usr/sbin/gophernicus";
constexpr const char* ActivatePath = "/usr/bin/systemd-socket-activate";
constexpr const char* SetprivPath = "/usr/bin/setpriv";
// A start that takes longer than this has failed; a stop waits this long before SIGKILL.
constexpr auto StartWait = 10s;
constexpr auto StopWait = 5s;
// A server that dies or hangs at start is given another chance with a fresh copy.
constexpr int StartAttempts = 3;

// systemd-socket-activate says so once it has taken over the listening socket and waits for
// connections on it.
bool logSaysListening(const std::string& logPath, unsigned short port) {
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("Listening on 127.0.0.1:" + std::to_string(port) + " ") !=
         std::string::npos;
}

void makeReadableByAll(const fs::path& top) {
  std::error_code ec;
  fs::permissions(top, fs::perms(0755), ec);
  for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_directory(st)) {
      fs::permissions(it->path(), fs::perms(0755), ec);
    } else if (fs::is_regular_file(st)) {
      // Scripts that other tests add keep their execute bit.
      const bool exec = (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
      fs::permissions(it->path(), fs::perms(exec ? 0755 : 0644), ec);
    }
  }
}

}  // namespace

Gophernicus::~Gophernicus() { stop(); }

std::string Gophernicus::sourceDir() { return std::string(SKEIN_SOURCE_DIR) + "/tests/gopherhole"; }

bool Gophernicus::copyGopherhole() {
  char pattern[] = "/tmp/skein-gopher-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    error_ = std::string("cannot make a temporary directory: ") + std::strerror(errno);
    return false;
  }
  base_ = pattern;
  root_ = base_ + "/root";
  std::error_code ec;
  fs::copy(sourceDir(), root_, fs::copy_options::recursive, ec);
  if (ec) {
    error_ = "cannot copy " + sourceDir() + ": " + ec.message();
    return false;
  }
  makeReadableByAll(base_);
  return true;
}

bool Gophernicus::addFile(const std::string& relativePath, const std::string& content) {
  if (root_.empty()) return false;
  const fs::path path = fs::path(root_) / relativePath;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) return false;
  makeReadableByAll(root_);
  return true;
}

bool Gophernicus::launch(const std::vector<std::string>& extraArgs, int listenFd) {
  const std::string portText = std::to_string(port_);
  std::vector<std::string> args;
  // gophernicus will not run as root; as another user it runs directly.
  if (::geteuid() == 0)
    args = {SetprivPath, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  // -nm: no shared memory, so parallel test processes do not share session counts.
  args.insert(args.end(), {ActivatePath, "-a", "--inetd",
                          GophernicusPath, "-h", "127.0.0.1", "-p", portText, "-r", root_, "-nv",
                          "-nm"});
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The listening socket is handed to systemd-socket-activate as socket activation does it:
  // descriptor 3, LISTEN_FDS=1 and LISTEN_PID naming the process, which only the server's
  // own child knows; its slot is filled in there.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LISTEN_", 7) != 0) env.emplace_back(*e);
  env.emplace_back("LISTEN_FDS=1");
  const std::string pidKey = "LISTEN_PID=";
  env.emplace_back(pidKey + std::string(24, '\0'));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* pidSlot = env.back().data() + pidKey.size();
  std::string rm = "/bin/rm", rf = "-rf", endOfOptions = "--", base = base_;
  std::vector<char*> rmArgv{rm.data(), rf.data(), endOfOptions.data(), base.data(), nullptr};
  const std::string logPath = base_ + "/server.log";

  const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int lifeline[2];
  if (::pipe2(lifeline, O_CLOEXEC) != 0) {
    error_ = std::string("pipe failed: ") + std::strerror(errno);
    ::close(listenFd);
    return false;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    error_ = std::string("fork failed: ") + std::strerror(errno);
    for (int fd : {logFd, nullFd, lifeline[0], lifeline[1], listenFd})
      if (fd >= 0) ::close(fd);
    return false;
  }
  if (pid == 0) {
    // A small supervisor for the server. When the test process ends in any way, even by a
    // crash, the lifeline's write end closes; the supervisor then ends the server's whole
    // process group and removes the served copy, so nothing outlives its test.
    // Only async-signal-safe calls from here on.
    ::setpgid(0, 0);
    if (nullFd >= 0) ::dup2(nullFd, 0);
    if (logFd >= 0) {
      ::dup2(logFd, 1);
      ::dup2(logFd, 2);
    }
    // Out of the way first, so that neither lands on the other's place: the listening
    // socket on 3, the lifeline on 4.
    const int listenHigh = ::fcntl(listenFd, F_DUPFD_CLOEXEC, 100);
    const int lifelineHigh = ::fcntl(lifeline[0], F_DUPFD_CLOEXEC, 100);
    if (listenHigh < 0 || lifelineHigh < 0) ::_exit(125);
    ::dup2(listenHigh, 3);
    ::dup2(lifelineHigh, 4);
    ::close_range(5, ~0U, 0);
    const pid_t server = ::fork();
    if (server == 0) {
      ::setpgid(0, 0);
      ::close(4);
      char digits[24];
      int n = 0;
      for (pid_t self = ::getpid(); self > 0 && n < 23; self /= 10)
        digits[n++] = static_cast<char>('0' + self % 10);
      for (int i = 0; i < n; ++i) pidSlot[i] = digits[n - 1 - i];
      pidSlot[n] = '\0';
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (server < 0) ::_exit(126);
    ::setpgid(server, server);
    ::close(3);  // the server alone holds the port now
    for (;;) {
      pollfd p{4, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        ::kill(-server, SIGKILL);
        ::waitpid(server, nullptr, 0);
        ::execv(rmArgv[0], rmArgv.data());
        ::_exit(0);
      }
      // A server that died by itself (its port was taken) ends the supervisor; start()
      // then tries again with a fresh copy.
      if (::waitpid(server, nullptr, WNOHANG) == server) {
        ::kill(-server, SIGKILL);
        ::_exit(1);
      }
    }
  }
  // Set it here too, so the group exists before the child gets to run.
  ::setpgid(pid, pid);
  for (int fd : {logFd, nullFd, lifeline[0], listenFd})
    if (fd >= 0) ::close(fd);
  lifeline_ = lifeline[1];
  pid_ = pid;
  return true;
}

bool Gophernicus::waitUntilListening() {
  const auto deadline = std::chrono::steady_clock::now() + StartWait;
  const std::string logPath = base_ + "/server.log";
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (logSaysListening(logPath, port_)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

bool Gophernicus::start(const std::vector<std::string>& extraArgs) {
  stop();
  error_.clear();
  for (const char* tool : {GophernicusPath, ActivatePath}) {
    if (::access(tool, X_OK) != 0) {
      error_ = std::string(tool) + " is missing (install gophernicus and systemd)";
      return false;
    }
  }
  if (::geteuid() == 0 && ::access(SetprivPath, X_OK) != 0) {
    error_ = std::string(SetprivPath) + " is missing (install util-linux)";
    return false;
  }
  std::string log;
  for (int attempt = 0; attempt < StartAttempts; ++attempt) {
    if (!copyGopherhole()) return false;
    // The port stays bound from here until the server owns it: the server is handed the
    // listening socket itself, so no other process can take the port in between.
    ReservedPort reserved;
    const int listenFd = reserved.listenAndHandOver();
    if (listenFd >= 0) {
      port_ = reserved.port();
      if (!launch(extraArgs, listenFd)) return false;
      if (waitUntilListening()) return true;
    }
    // Died or hung: clear away and try again.
    std::ifstream in(base_ + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    stop();
  }
  error_ = "gophernicus did not start on 127.0.0.1; its log says:\n" + log;
  return false;
}

void Gophernicus::stopServer() {
  if (lifeline_ >= 0) {
    // The supervisor sees the lifeline close, ends the server and removes the copy.
    ::close(lifeline_);
    lifeline_ = -1;
  }
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + StopWait;
    bool reaped = false;
    while (!reaped && std::chrono::steady_clock::now() < deadline) {
      reaped = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!reaped) std::this_thread::sleep_for(2ms);
    }
    if (!reaped) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}

void Gophernicus::stop() {
  stopServer();
  if (!base_.empty()) {
    std::error_code ec;
    fs::remove_all(base_, ec);
    base_.clear();
    root_.clear();
  }
  port_ = 0;
}
