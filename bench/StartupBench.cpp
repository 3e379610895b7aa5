// Start-up as a whole process: from starting the skein program, with a settings file that
// opens the home menu at start-up, to that one-entry menu painted in its window (the program
// says so on the descriptor that SKEIN_READY_FD names). Against `lynx -dump` of the same menu,
// and beside a bare Qt Widgets window timed the same way (bench/floor).
// Under an X server when DISPLAY is set (scripts/run-bench.sh starts one with a window
// manager if it can), else on Qt's offscreen platform.

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "app/ReadySignal.h"
#include "app/SettingsFile.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ReadyFd = 3;
constexpr int ReadyWaitMs = 20'000;

// The environment of this process with the given variables set (replaced when present).
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& s : settings)
      replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// Starts the program and waits for its ready line. The seconds from the start to the line,
// or -1 with `problem` set. The program is killed afterwards, untimed.
double startOnce(const std::string& program, const std::vector<std::string>& env,
                 std::string& problem, const char* option = nullptr) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    problem = "no pipe";
    return -1;
  }
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], ReadyFd);  // dup2 clears close-on-exec

  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    problem = "cannot start " + program + ": " + std::strerror(rc);
    return -1;
  }
  std::string line;
  const auto deadline = start + std::chrono::milliseconds(ReadyWaitMs);
  while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;  // the program closed the pipe or ended without a word
    line.append(buf, static_cast<std::size_t>(n));
  }
  const auto end = Clock::now();
  ::close(fds[0]);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (line != "1\n") {
    problem = line.empty() ? "no ready signal from the program"
                           : "the home menu showed " + line.substr(0, line.find('\n')) +
                                 " entries instead of 1";
    return -1;
  }
  return std::chrono::duration<double>(end - start).count();
}

void registerStartup(bench::Context& c) {
  // The home request is the empty selector.
  c.server.setReply("", "1Only entry\t/only\t" + bench::Host + "\t" + c.server.portText() +
                            "\r\n.\r\n");
  const std::string config = c.sandbox + "/startup-config";
  ::mkdir(config.c_str(), 0700);
  {
    std::ofstream ini(config + "/skein.ini", std::ios::binary);
    ini << "[" << settings::HostSection << "]\r\nhost=" << bench::Host
        << "\r\nport=" << c.server.portText() << "\r\n[" << settings::StartupSection
        << "]\r\nnewgopher=1\r\nopenbookmark=0\r\n";
  }
  const char* display = std::getenv("DISPLAY");
  const bool x11 = display != nullptr && *display != '\0';
  const std::vector<std::string> env =
      environmentWith({"XDG_CONFIG_HOME=" + config, "TEMP=" + c.workDir,
                       std::string("QT_QPA_PLATFORM=") + (x11 ? "xcb" : "offscreen"),
                       std::string(ReadyVariable) + "=" + std::to_string(ReadyFd)});

  bench::timed(
      "startup/skein",
      [&c, env](benchmark::State& st) {
        for (auto _ : st) {
          std::string problem;
          const double seconds = startOnce(c.program, env, problem);
          if (seconds < 0) {
            st.SkipWithError(problem.c_str());
            return;
          }
          st.SetIterationTime(seconds);
        }
      },
      true);
  // The same wait for a bare Qt Widgets window with one list entry: what Qt itself costs,
  // and two stages of it.
  const std::string floor = c.program.substr(0, c.program.rfind('/') + 1) + "skein_qt_floor";
  const struct {
    const char* name;
    const char* option;
  } stages[] = {{"startup/qt-floor", nullptr},
                {"startup/qt-loaded", "--loaded"},
                {"startup/qt-application", "--application"}};
  for (const auto& stage : stages) {
    bench::timed(
        stage.name,
        [floor, env, option = stage.option](benchmark::State& st) {
          for (auto _ : st) {
            std::string problem;
            const double seconds = startOnce(floor, env, problem, option);
            if (seconds < 0) {
              st.SkipWithError(problem.c_str());
              return;
            }
            st.SetIterationTime(seconds);
          }
        },
        true);
  }
  const std::string url = c.url('1', "");
  bench::timed("startup/lynx", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.lynx, "-dump", "-width=200", url});
  });
  bench::timed("startup/curl", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.curl, "-s", "-o", "/dev/null", url});
  });
  bench::addTarget({std::string("start-up to home menu (") + (x11 ? "X11" : "offscreen") + ")",
                    "startup/skein", "startup/lynx", "lynx -dump", 1.5, 60});
  bench::addTarget({"  bare Qt window, same wait", "startup/qt-floor", "startup/lynx", "lynx -dump", 0,
                    61});
  bench::addTarget({"  of it: Qt's libraries loaded", "startup/qt-loaded", "startup/lynx", "lynx -dump",
                    0, 62});
  bench::addTarget({"  of it: QApplication made", "startup/qt-application", "startup/lynx",
                    "lynx -dump", 0, 63});
}

const bench::Registrar startup(registerStartup);

}  // namespace
