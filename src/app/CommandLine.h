#pragma once
// What the command line asks for: the usage, the version, or a run that opens gopher://
// addresses once start-up is done. Qt's own options (-style Fusion, -platform offscreen ...)
// are set apart, with their values, for the toolkit; any other argument beginning with '-' is
// refused.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::vector<std::string> addresses;  // in the order given
  // Qt's options as given, each followed by its value where it takes one as the next
  // argument ("-style", "Fusion", "-reverse", "--stylesheet=a.qss"); in the order given.
  std::vector<std::string> toolkitArguments;
  std::string complaint;  // for Refuse: one line for stderr, and where to look
};

// args are the arguments after the program's name.
CommandLine readCommandLine(const std::vector<std::string_view>& args);
CommandLine readCommandLine(int argc, char** argv);

// The value the toolkit takes for one of its options (named without dashes: "display"): the
// last one given, as Qt reads them in order and the last wins.
std::optional<std::string> toolkitValue(const CommandLine& line, std::string_view name);

// One of Qt's options as the program accepts it: "-name" or "--name", and with
// joinedValue also "-name=value".
struct ToolkitOption {
  std::string_view name;
  bool takesValue = false;
  bool joinedValue = false;
};
std::span<const ToolkitOption> toolkitOptions();

std::string usageText();
std::string versionText();

// The exit status of a refused command line.
inline constexpr int BadUsageStatus = 2;
