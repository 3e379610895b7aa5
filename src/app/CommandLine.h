#pragma once
// What the command line asks for: the usage, the version, or a run that opens gopher://
// addresses once start-up is done. Anything else beginning with '-' is refused.

#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::vector<std::string> addresses;  // in the order given
  std::string complaint;               // for Refuse: one line for stderr
};

// args are the arguments after the program's name.
CommandLine readCommandLine(const std::vector<std::string_view>& args);
CommandLine readCommandLine(int argc, char** argv);

std::string usageText();
std::string versionText();

// The exit status of a refused command line.
inline constexpr int BadUsageStatus = 2;
