#include "app/CommandLine.h"

#include "app/Version.h"

CommandLine readCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool optionsDone = false;
  bool help = false;
  bool version = false;
  for (const std::string_view arg : args) {
    if (optionsDone || arg.empty() || arg.front() != '-' || arg == "-") {
      line.addresses.emplace_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      // The first unknown option is the one named; the rest of the line is not looked at.
      line.action = CommandLine::Action::Refuse;
      line.complaint = "skein: unknown option '" + std::string(arg) +
                       "'\nTry 'skein --help' for more information.\n";
      line.addresses.clear();
      return line;
    }
  }
  if (help) line.action = CommandLine::Action::Help;
  else if (version) line.action = CommandLine::Action::Version;
  return line;
}

CommandLine readCommandLine(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  return readCommandLine(args);
}

std::string usageText() {
  return "Usage: skein [gopher://HOST[:PORT][/TYPE[SELECTOR[%09SEARCH]]]]...\n"
         "A Gopher and CSO phone-book client.\n"
         "\n"
         "Each address opens in a window of its own, in order, after the windows that the\n"
         "settings open at start. The first character after the host's slash is the item\n"
         "type (1 a menu, 0 a text, 7 a search, ...); no path opens the server's top menu.\n"
         "When Skein already runs on this display, the addresses open in that program.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n";
}

std::string versionText() { return std::string("skein ") + SkeinVersion + "\n"; }
