#pragma once
// Starting external programs (the image viewer, the telnet and tn3270 clients) without ever
// running a shell. A program setting such as `x-terminal-emulator -e telnet` is split into
// words the way a shell splits them, quotes respected; the host, port or file path that come
// from a server are appended as arguments of their own and are never split or interpreted.
// The program runs detached: it is not waited for and leaves no zombie behind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Show commands; Linux window managers decide for themselves, so the value is only passed on.
inline constexpr int SW_SHOW = 5;

// Results of WinExec. Above WinExecFailureMax means the program is running.
namespace winexec {
inline constexpr unsigned OutOfResources = 0;  // fork or pipe failed
inline constexpr unsigned FileNotFound = 2;    // no such program (also: empty or unparsable setting)
inline constexpr unsigned PathNotFound = 3;    // a directory on the way does not exist
inline constexpr unsigned AccessDenied = 5;    // not executable, or a directory
inline constexpr unsigned BadFormat = 11;      // not a program the kernel can run
inline constexpr unsigned OtherFailure = 31;
inline constexpr unsigned FailureMax = 32;
inline constexpr unsigned Started = 33;
}  // namespace winexec

// Splits text into words like a POSIX shell's word splitting and quote removal: blanks, tabs
// and line breaks separate words; '...' keeps everything literally; "..." keeps everything but
// lets a backslash escape $ ` " \ and a line break; a backslash outside quotes keeps the next
// character. Nothing is expanded: $, ~, * and the like stay as written. An unterminated quote
// or a trailing backslash gives nothing.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view text);

// Finds the file that exec would run for program: a name with a '/' as it stands, otherwise
// the first executable regular file of that name along PATH (/usr/bin:/bin when unset).
std::optional<std::string> findProgram(std::string_view program);

// Starts argv[0] with argv as its arguments, detached. Returns winexec::Started once the new
// program is running, or a result of winexec::FailureMax or less when it could not be started.
unsigned startDetached(const std::vector<std::string>& argv);

// Named for its callers; on this system it starts the program that programSetting names
// (split by splitCommandLine, run without a shell) with extraArgs appended unchanged, each as
// one argument, detached as startDetached does; nCmdShow is not used. A setting without any
// word starts nothing.
unsigned WinExec(std::string_view programSetting, const std::vector<std::string>& extraArgs,
                 int nCmdShow);
