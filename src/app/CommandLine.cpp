#include "app/CommandLine.h"

#include "app/Version.h"

namespace {

// The options that Qt itself reads from every program's command line (QCoreApplication,
// QGuiApplication, QApplication, the X11 platform), and those it documents for other
// platforms, which it leaves alone here. A value that Qt takes as the next argument is
// always the next argument, whatever it looks like, so that it is never read as an address.
constexpr ToolkitOption ToolkitOptionTable[] = {
    {"platform", true, false},
    {"platformpluginpath", true, false},
    {"platformtheme", true, false},
    {"plugin", true, false},
    {"qmljsdebugger", true, true},
    {"qwindowgeometry", true, false},
    {"qwindowicon", true, false},
    {"qwindowtitle", true, false},
    {"reverse", false, false},
    {"session", true, false},
    {"style", true, true},
    {"stylesheet", true, true},
    {"testability", false, false},
    {"widgetcount", false, false},
    // The X11 platform's.
    {"display", true, false},
    {"geometry", true, false},
    {"title", true, false},
    {"icon", true, false},
    {"name", true, false},
    {"visual", true, false},
    {"nograb", false, false},
    {"dograb", false, false},
    {"sync", false, false},
    // Windows', which Qt documents for every program.
    {"dialogs", true, true},
    {"fontengine", true, true},
    // Obsolete, and still taken without a word.
    {"qdevel", false, false},
    {"qdebug", false, false},
};

const ToolkitOption* findToolkitOption(std::string_view name) {
  for (const ToolkitOption& o : ToolkitOptionTable)
    if (o.name == name) return &o;
  return nullptr;
}

}  // namespace

std::span<const ToolkitOption> toolkitOptions() { return ToolkitOptionTable; }

CommandLine readCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool optionsDone = false;
  bool help = false;
  bool version = false;
  const auto refuse = [&line](const std::string& why) {
    // The first bad option is the one named; the rest of the line is not looked at.
    line.action = CommandLine::Action::Refuse;
    line.complaint = "skein: " + why + "\nTry 'skein --help' for more information.\n";
    line.addresses.clear();
    line.toolkitArguments.clear();
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsDone || arg.empty() || arg.front() != '-' || arg == "-") {
      line.addresses.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      // Qt reads its options with one dash or two, and a few also as "-name=value".
      std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
      const std::size_t equals = name.find('=');
      const ToolkitOption* option = findToolkitOption(name.substr(0, equals));
      if (option == nullptr || (equals != std::string_view::npos && !option->joinedValue))
        return refuse("unknown option '" + std::string(arg) + "'");
      line.toolkitArguments.emplace_back(arg);
      if (option->takesValue && equals == std::string_view::npos) {
        if (i + 1 == args.size()) return refuse("option '" + std::string(arg) + "' needs a value");
        line.toolkitArguments.emplace_back(args[++i]);
      }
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

std::optional<std::string> toolkitValue(const CommandLine& line, std::string_view name) {
  std::optional<std::string> value;
  const std::vector<std::string>& args = line.toolkitArguments;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const std::size_t equals = arg.find('=');
    const ToolkitOption* option = findToolkitOption(arg.substr(0, equals));
    if (option == nullptr || !option->takesValue) continue;
    const bool joined = equals != std::string_view::npos;
    const bool named = arg.substr(0, equals) == name;
    if (joined) {
      if (named) value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      if (named) value = args[i + 1];
      ++i;  // the value itself is no option
    }
  }
  return value;
}

std::string usageText() {
  return "Usage: skein [OPTION]... [gopher://HOST[:PORT][/TYPE[SELECTOR[%09SEARCH]]]]...\n"
         "A Gopher and CSO phone-book client.\n"
         "\n"
         "Each address opens in a window of its own, in order, after the windows that the\n"
         "settings open at start. The first character after the host's slash is the item\n"
         "type (1 a menu, 0 a text, 7 a search, ...); no path opens the server's top menu.\n"
         "When Skein already runs on this display, the addresses open in that program.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --         take every later argument as an address\n"
         "\n"
         "Qt's own options are accepted as every Qt program takes them, with one dash or\n"
         "two, among them -style STYLE, -platform NAME, -display DISPLAY, -reverse and\n"
         "-qwindowgeometry GEOMETRY; the value of such an option is never an address.\n"
         "The manual page skein(1) lists them all.\n";
}

std::string versionText() { return std::string("skein ") + SkeinVersion + "\n"; }
