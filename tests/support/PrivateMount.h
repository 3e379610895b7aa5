#pragma once
// A test that needs a file system of its own, small or read-only: the test runs again, alone,
// in a child process with a mount namespace of its own (and, when the tests do not run as
// root, a user namespace in which the child may mount), and there mounts a tmpfs over one of
// its folders. Nothing it mounts is seen outside the child, and all of it goes with the child.
//
//   std::string why;
//   switch (privatemount::runAlone(why)) {
//     case privatemount::Run::Unsupported: GTEST_SKIP() << why;
//     case privatemount::Run::Reported: return;
//     case privatemount::Run::Here: break;
//   }
//   privatemount::mountTmpfs(folder, "size=1m", false);   // in the child only

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/Environment.h"

extern char** environ;

namespace privatemount {

inline constexpr const char* ChildMark = "SKEIN_PRIVATE_MOUNT_CHILD";
// The child's exit status when the machine lets it make the namespace but not mount in it.
inline constexpr int CannotMount = 77;

enum class Run {
  Here,         // in the child: run the test's body
  Reported,     // in the parent: the child ran the test, its result is reported
  Unsupported,  // the machine allows no namespace or no mount in it; the reason is given
};

namespace detail {
// Runs unshare with the namespace options and then argv; its exit status, or -1.
inline int runUnshared(std::vector<std::string> argv, char** envp) {
  std::vector<std::string> all{"unshare", "--mount", "--propagation", "private"};
  if (::geteuid() != 0) all.insert(all.begin() + 1, "--map-root-user");
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "unshare", nullptr, nullptr, args.data(), envp) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace detail

inline Run runAlone(std::string& whyNot) {
  if (std::getenv(ChildMark) != nullptr) return Run::Here;
  if (detail::runUnshared({"true"}, environ) != 0) {
    whyNot = "this machine lets no test make a mount namespace of its own (unshare --mount)";
    return Run::Unsupported;
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> env{std::string(ChildMark) + "=1"};
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int status = detail::runUnshared({ownProgramFile(), filter}, envp.data());
  if (status == CannotMount) {
    whyNot = "this machine lets no test mount a tmpfs in its own namespace";
    return Run::Unsupported;
  }
  EXPECT_EQ(status, 0) << "the test failed in its own process";
  return Run::Reported;
}

// In the child: mounts a tmpfs with these options over folder, read-only when asked. The
// child ends with CannotMount when the machine does not allow it.
inline void mountTmpfs(const std::string& folder, const std::string& options, bool readOnly) {
  if (::mount("skein-test", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0)
    return;
  std::fprintf(stderr, "mount tmpfs on %s: %s\n", folder.c_str(), std::strerror(errno));
  std::_Exit(CannotMount);
}

}  // namespace privatemount
