// Start-up as a whole process: from starting the skein program, with a settings file that
// opens the home menu at start-up, to that one-entry menu painted in its window (the program
// says so on the descriptor that SKEIN_READY_FD names). Against `lynx -dump` of the same menu,
// and against a bare Qt Widgets MDI frame timed the same way (bench/floor): a menu bar, a
// status line and one child listing one entry, nothing fetched. A bare window is shown beside.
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

// A started program and the read end of the pipe on which it says what it has shown.
struct Started {
  pid_t pid = -1;
  int lines = -1;
  Clock::time_point at;
};

// Starts argv[0] with the pipe's write end as ReadyFd; pid -1 with `problem` set on failure.
Started spawnWatched(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     std::string& problem) {
  Started started;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    problem = "no pipe";
    return started;
  }
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], ReadyFd);  // dup2 clears close-on-exec

  started.at = Clock::now();
  const int rc = ::posix_spawn(&started.pid, argv[0].c_str(), &actions, nullptr, args.data(),
                               envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    started.pid = -1;
    problem = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return started;
  }
  started.lines = fds[0];
  return started;
}

// The next line from fd (without its LF), or empty when none comes in ReadyWaitMs.
std::string nextLine(int fd, std::string& pending) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ReadyWaitMs);
  while (pending.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;  // the program closed the pipe or ended without a word
    pending.append(buf, static_cast<std::size_t>(n));
  }
  const std::size_t lf = pending.find('\n');
  if (lf == std::string::npos) return {};
  std::string line = pending.substr(0, lf);
  pending.erase(0, lf + 1);
  return line;
}

void endProcess(Started& p) {
  if (p.lines >= 0) ::close(p.lines);
  p.lines = -1;
  if (p.pid <= 0) return;
  ::kill(p.pid, SIGKILL);
  while (::waitpid(p.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  p.pid = -1;
}

// What a shown menu's line should be, or the problem.
std::string checkShown(const std::string& line, const std::string& expected, const char* which) {
  if (line == expected) return {};
  return line.empty() ? std::string("no word of ") + which
                      : std::string(which) + " showed " + line + " entries instead of " + expected;
}

// Starts the program and waits for its ready line. The seconds from the start to the line,
// or -1 with `problem` set. The program is killed afterwards, untimed.
double startOnce(const std::string& program, const std::vector<std::string>& env,
                 std::string& problem, const char* option = nullptr) {
  std::vector<std::string> argv{program};
  if (option != nullptr) argv.emplace_back(option);
  Started p = spawnWatched(argv, env, problem);
  if (p.pid < 0) return -1;
  std::string pending;
  const std::string line = nextLine(p.lines, pending);
  const auto end = Clock::now();
  endProcess(p);
  problem = checkShown(line, "1", "the home menu");
  if (!problem.empty()) return -1;
  return std::chrono::duration<double>(end - p.at).count();
}

// A link opened from the desktop while Skein runs: a program is started and its home menu
// awaited (untimed); then a second start with the address of a two-entry menu is timed from
// its start until the running program has painted that menu. The second start must end with
// 0, having handed the address over.
double handOverOnce(const std::string& program, const std::vector<std::string>& env,
                    const std::string& address, std::string& problem) {
  std::vector<std::string> runningEnv = env;
  runningEnv.push_back(std::string(MenusShownVariable) + "=" + std::to_string(ReadyFd));
  Started running = spawnWatched({program}, runningEnv, problem);
  if (running.pid < 0) return -1;
  std::string pending;
  problem = checkShown(nextLine(running.lines, pending), "1", "the running program's home menu");
  if (!problem.empty()) {
    endProcess(running);
    return -1;
  }
  Started second = spawnWatched({program, address}, env, problem);
  if (second.pid < 0) {
    endProcess(running);
    return -1;
  }
  const std::string line = nextLine(running.lines, pending);
  const auto end = Clock::now();
  problem = checkShown(line, "2", "the handed-over menu");
  int status = -1;
  if (problem.empty()) {
    const auto waitUntil = Clock::now() + std::chrono::milliseconds(ReadyWaitMs);
    while (Clock::now() < waitUntil) {
      const pid_t r = ::waitpid(second.pid, &status, WNOHANG);
      if (r == second.pid) {
        second.pid = -1;
        break;
      }
      ::usleep(1000);
    }
    if (second.pid != -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      problem = "the second start did not end with 0 after handing its address over";
  }
  endProcess(second);
  endProcess(running);
  if (!problem.empty()) return -1;
  return std::chrono::duration<double>(end - second.at).count();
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
  } stages[] = {{"startup/qt-mdi", "--mdi"},
                {"startup/qt-floor", nullptr},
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
  // The menu that a later start hands over: two entries, told apart from the home menu.
  c.server.setReply("/handed", "1First\t/a\t" + bench::Host + "\t" + c.server.portText() +
                                   "\r\n1Second\t/b\t" + bench::Host + "\t" +
                                   c.server.portText() + "\r\n.\r\n");
  const std::string runtime = c.sandbox + "/runtime";
  ::mkdir(runtime.c_str(), 0700);
  // The start-up environment, with a runtime folder of the benchmark's own for the socket and
  // no ready word: the running program hears of each menu on MenusShownVariable instead.
  std::vector<std::string> handEnv;
  for (const std::string& e : env)
    if (e.rfind(std::string(ReadyVariable) + "=", 0) != 0 && e.rfind("XDG_RUNTIME_DIR=", 0) != 0)
      handEnv.push_back(e);
  handEnv.push_back("XDG_RUNTIME_DIR=" + runtime);
  const std::string handed = c.url('1', "/handed");
  bench::timed(
      "handover/skein",
      [&c, handEnv, handed](benchmark::State& st) {
        for (auto _ : st) {
          std::string problem;
          const double seconds = handOverOnce(c.program, handEnv, handed, problem);
          if (seconds < 0) {
            st.SkipWithError(problem.c_str());
            return;
          }
          st.SetIterationTime(seconds);
        }
      },
      true);
  bench::timed("handover/lynx", [&c, handed](benchmark::State& st) {
    bench::runProcess(st, {c.lynx, "-dump", "-width=200", handed});
  });

  const std::string url = c.url('1', "");
  bench::timed("startup/lynx", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.lynx, "-dump", "-width=200", url});
  });
  bench::timed("startup/curl", [&c, url](benchmark::State& st) {
    bench::runProcess(st, {c.curl, "-s", "-o", "/dev/null", url});
  });
  // Held against the bare frame: what Skein adds to what Qt itself costs for the same frame.
  bench::addTarget({std::string("start-up to home menu (") + (x11 ? "X11" : "offscreen") + ")",
                    "startup/skein", "startup/qt-mdi", "bare MDI frame", 1.05, 60});
  bench::addTarget({"  the same against lynx", "startup/skein", "startup/lynx", "lynx -dump", 0, 61});
  bench::addTarget({"  bare MDI frame, same wait", "startup/qt-mdi", "startup/lynx", "lynx -dump", 0,
                    61});
  bench::addTarget({"  bare Qt window, same wait", "startup/qt-floor", "startup/lynx", "lynx -dump", 0,
                    61});
  bench::addTarget({"  of it: Qt's libraries loaded", "startup/qt-loaded", "startup/lynx", "lynx -dump",
                    0, 62});
  bench::addTarget({"  of it: QApplication made", "startup/qt-application", "startup/lynx",
                    "lynx -dump", 0, 63});
  bench::addTarget({"link opened while Skein runs", "handover/skein", "handover/lynx", "lynx -dump",
                    1.0, 64});
}

const bench::Registrar startup(registerStartup);

}  // namespace
