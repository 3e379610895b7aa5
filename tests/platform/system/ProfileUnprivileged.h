#pragma once
// Runs a piece of a test as an ordinary user, where permission bits bind. Root passes every
// permission check, so when the tests run as root the piece runs in a child process that has
// dropped to nobody; otherwise it runs directly. Directories the piece must write into are
// handed to that user with giveToRunner() first.

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace unprivileged {

struct Runner {
  uid_t uid;
  gid_t gid;
};

// The user the piece runs as: nobody under root, else the current user.
inline Runner runner() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* pw = ::getpwnam("nobody");
  return pw ? Runner{pw->pw_uid, pw->pw_gid} : Runner{65534, 65534};
}

// Makes path (a directory or file) the runner's own.
inline bool giveToRunner(const std::string& path) {
  if (::geteuid() != 0) return true;
  const Runner r = runner();
  return ::chown(path.c_str(), r.uid, r.gid) == 0;
}

// The piece's own result; false when it could not be run. The piece reports its own
// failures on standard error, since a child's test assertions never reach the parent.
inline bool run(const std::function<bool()>& piece) {
  if (::geteuid() != 0) return piece();
  const Runner r = runner();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(r.gid, r.gid, r.gid) == 0 &&
                         ::setresuid(r.uid, r.uid, r.uid) == 0;
    ::_exit(dropped && piece() ? 0 : 1);
  }
  // The pieces only touch local files; a child that has not ended after this long is stuck.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{2});
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace unprivileged
