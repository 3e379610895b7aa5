/*
 * Checks that a command setting is split into words without expansion, and that WinExec starts the
 * program directly, with the extra arguments passed on unchanged. Since WinExec returns while the
 * program is still running, the tests learn what it did from files it leaves in a temporary
 * directory and wait for these with a time limit. Results above winexec::FailureMax mean started,
 * the rest mean failure. Some tests also look through /proc to see that no finished child is left
 * unreaped.
 */
#include "platform/system/Process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actions/RecordingProgram.h"

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
  const char* name;
  const char* text;
  // No value stands for text that cannot be split, such as an open quote or a trailing backslash.
  // An empty list is a valid result, as for blank text.
  std::optional<Words> words;
};

TEST(SplitCommandLine, SplitsLikeAShellWithoutExpanding) {
  const SplitCase cases[] = {
      {"plain words", "x-terminal-emulator -e telnet", Words{"x-terminal-emulator", "-e", "telnet"}},
      {"runs of blanks and tabs", "  a \t b\n c  ", Words{"a", "b", "c"}},
      {"empty text", "", Words{}},
      {"only blanks", "   ", Words{}},
      {"single quotes keep everything", "'a b' '\\\"$x'", Words{"a b", "\\\"$x"}},
      {"double quotes with escapes", "\"a \\\"b\\\" \\\\ \\$ \\x\"", Words{"a \"b\" \\ $ \\x"}},
      {"quotes join with neighbours", "pre'mid dle'post\"x y\"", Words{"premid dlepostx y"}},
      {"empty quoted word stays", "a '' \"\" b", Words{"a", "", "", "b"}},
      {"backslash outside quotes", "a\\ b c\\'d", Words{"a b", "c'd"}},
      {"backslash line continuation", "a\\\nb", Words{"ab"}},
      {"nothing is expanded", "$HOME ~ *.gif `id` $(id) ;", Words{"$HOME", "~", "*.gif", "`id`", "$(id)", ";"}},
      {"unterminated single quote", "viewer 'abc", std::nullopt},
      {"unterminated double quote", "viewer \"abc", std::nullopt},
      {"trailing backslash", "viewer abc\\", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitCommandLine(c.text), c.words) << c.name;
  }
}

// Processes whose parent is this test process and which are zombies.
int zombieChildren() {
  int count = 0;
  const std::string me = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process can end between the listing and this read, and other entries of /proc have no such
    // file; both are passed over.
    if (!std::getline(stat, line)) continue;
    // The program name stands in parentheses and may itself hold blanks or parentheses, so the
    // fields are counted from the last one. In "12 (a) b) Z 7 ..." the text from two places after
    // it is "Z 7 ...", giving state Z and parent 7.
    const std::size_t paren = line.rfind(')');
    if (paren == std::string::npos || paren + 4 > line.size()) continue;
    std::istringstream rest(line.substr(paren + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me && state == "Z") ++count;
  }
  return count;
}

class WinExecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  void writeFile(const std::string& name, const std::string& text, mode_t mode) const {
    // The stream is a temporary and is closed at the end of this statement. That matters for
    // scripts, as Linux refuses to execute a file still open for writing. The mode is set
    // afterwards, so the umask does not alter it.
    std::ofstream(path(name)) << text;
    ::chmod(path(name).c_str(), mode);
  }
  QTemporaryDir dir;
};

TEST_F(WinExecTest, AppendsServerTextAsSingleArgumentsAndRunsNoShell) {
  RecordingProgram rec(dir.path().toStdString());
  const std::string marker = path("injected");
  // Text a shell would act on or split, along with a word that looks like an option and an empty
  // one. If a shell ran any of the touch commands, the marker file would appear.
  const std::vector<std::string> hostile = {"a b", "; touch " + marker, "$(touch " + marker + ")",
                                            "`touch " + marker + "`", "'quoted'", "-e", ""};
  // The path is quoted within the setting, so a blank in the temporary directory's name does not
  // split it.
  const unsigned r = WinExec("'" + rec.path() + "' --first \"second word\"", hostile, SW_SHOW);
  EXPECT_GT(r, winexec::FailureMax);
  // The arguments are waited for, as WinExec does not wait for the program. Once they are
  // recorded, the marker can be checked.
  const auto args = rec.waitForArguments();
  ASSERT_TRUE(args.has_value());
  Words expected{"--first", "second word"};
  expected.insert(expected.end(), hostile.begin(), hostile.end());
  EXPECT_EQ(*args, expected);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExecTest, FindsProgramsAlongPath) {
  RecordingProgram rec(dir.path().toStdString(), "skein-test-viewer");
  const char* old = std::getenv("PATH");
  // Copied before PATH is changed, because setenv may invalidate the pointer getenv returned. PATH
  // is put back right after the call, ahead of the checks.
  const std::string saved = old ? old : "";
  ::setenv("PATH", (dir.path().toStdString() + ":" + saved).c_str(), 1);
  const unsigned r = WinExec("skein-test-viewer", {"/tmp/x.gif"}, SW_SHOW);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_GT(r, winexec::FailureMax);
  EXPECT_EQ(rec.waitForArguments(), (Words{"/tmp/x.gif"}));
}

TEST_F(WinExecTest, ProgramsThatCannotStartGiveFailureResults) {
  writeFile("not-executable", "#!/bin/sh\nexit 0\n", 0644);
  // Executable but without a "#!" line. The kernel refuses such a file, and execvp and shells then
  // hand it to /bin/sh, which would create ran-by-shell.
  writeFile("no-interpreter-line", "touch '" + path("ran-by-shell") + "'\n", 0755);
  writeFile("bad-interpreter", "#!/nonexistent/interpreter\n", 0755);
  ::mkdir(path("a-directory").c_str(), 0755);
  const struct {
    const char* name;
    std::string setting;
  } cases[] = {
      {"missing absolute path", path("does-not-exist")},
      {"missing name on PATH", "skein-no-such-program-anywhere"},
      {"not executable", path("not-executable")},
      {"directory", path("a-directory")},
      {"no interpreter line is not handed to a shell", path("no-interpreter-line")},
      {"interpreter missing", path("bad-interpreter")},
      {"empty setting", ""},
      {"blank setting", "   "},
      {"unterminated quote", "'" + path("does-not-exist")},
  };
  for (const auto& c : cases) {
    // Each failure must be known by the time WinExec returns, including those that show only when
    // the file is executed, such as a missing interpreter.
    EXPECT_LE(WinExec(c.setting, {path("image.gif")}, SW_SHOW), winexec::FailureMax) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(path("ran-by-shell")));
  // Failed starts must leave nothing behind either: a child that could not execute its program has
  // to be reaped.
  EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(WinExecTest, StartedProgramInheritsNoDescriptorOfOurs) {
  // A descriptor opened without close-on-exec, as a library might leave one: the program
  // must not get it (it could be a server connection or a half-written file).
  constexpr int Inheritable = 200;
  const int opened = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  // A descriptor made by dup2 does not have close-on-exec set, whatever the original had. The high
  // number keeps it clear of those the shell opens for itself.
  ASSERT_EQ(::dup2(opened, Inheritable), Inheritable);
  ::close(opened);
  const std::string result = path("result");
  // The answer is written under another name and then renamed, so the loop below, which waits only
  // for the file to exist, cannot read it half written.
  writeFile("probe",
            "#!/bin/sh\nif [ -e /proc/self/fd/" + std::to_string(Inheritable) +
                " ]; then r=inherited; else r=closed; fi\n"
                "printf '%s' \"$r\" > '" + result + ".tmp' && mv '" + result + ".tmp' '" + result + "'\n",
            0755);
  const unsigned r = WinExec(path("probe"), {}, SW_SHOW);
  ::close(Inheritable);
  EXPECT_GT(r, winexec::FailureMax);
  // Up to 400 waits of 50 ms, about 20 seconds, and it stops as soon as the file appears. If it
  // never does, the line read stays empty and the comparison fails.
  for (int i = 0; i < 400 && !std::filesystem::exists(result); ++i) ::usleep(50'000);
  std::ifstream in(result);
  std::string seen;
  std::getline(in, seen);
  EXPECT_EQ(seen, "closed");
}

TEST_F(WinExecTest, ReturnsWhileProgramRunsAndLeavesNoZombie) {
  // The program waits for a gate file the test creates only after WinExec has returned;
  // had WinExec waited for it, the program would have given up and recorded nothing.
  const std::string gate = path("gate");
  const std::string done = path("done");
  // The script gives up after 400 rounds of 0.05 seconds, so it ends even if the test stops early,
  // and it creates the done file only if it saw the gate.
  writeFile("gated",
            "#!/bin/sh\ni=0\nwhile [ ! -e '" + gate + "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
            "[ -e '" + gate + "' ] && touch '" + done + "'\n",
            0755);
  EXPECT_GT(WinExec(path("gated"), {}, SW_SHOW), winexec::FailureMax);
  EXPECT_EQ(zombieChildren(), 0);
  // Only the existence of the gate counts, not its content. Until this line the program cannot
  // have finished its work.
  std::ofstream(gate) << "open";
  for (int i = 0; i < 400 && !std::filesystem::exists(done); ++i) ::usleep(50'000);
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_EQ(zombieChildren(), 0);
}

}  // namespace
