#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace {

using Action = CommandLine::Action;
using Strings = std::vector<std::string>;

std::string refusal(const std::string& why) {
  return "skein: " + why + "\nTry 'skein --help' for more information.\n";
}

struct Case {
  const char* name;
  std::vector<std::string_view> args;
  Action action;
  Strings addresses;
  std::string complaint;
  Strings toolkit = {};
};

TEST(CommandLine, TellsOptionsFromAddresses) {
  const Case cases[] = {
      {"nothing", {}, Action::Run, {}, ""},
      {"one address", {"gopher://h/"}, Action::Run, {"gopher://h/"}, ""},
      {"addresses keep their order", {"gopher://b/", "gopher://a/"}, Action::Run, {"gopher://b/", "gopher://a/"}, ""},
      {"a bad address is still an address", {"http://x/"}, Action::Run, {"http://x/"}, ""},
      {"help", {"--help"}, Action::Help, {}, ""},
      {"short help", {"-h"}, Action::Help, {}, ""},
      {"version", {"--version"}, Action::Version, {}, ""},
      {"help wins over version", {"--version", "--help"}, Action::Help, {}, ""},
      {"after -- a dash is an address", {"--", "--help"}, Action::Run, {"--help"}, ""},
      {"a lone dash is an address", {"-"}, Action::Run, {"-"}, ""},
      {"unknown long option", {"gopher://h/", "--frobnicate"}, Action::Refuse, {},
       refusal("unknown option '--frobnicate'")},
      {"unknown option beats help", {"-x", "--help"}, Action::Refuse, {},
       refusal("unknown option '-x'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = readCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.addresses, c.addresses);
    EXPECT_EQ(line.complaint, c.complaint);
    EXPECT_EQ(line.toolkitArguments, c.toolkit);
  }
}

TEST(CommandLine, SetsQtsOwnOptionsApartWithTheirValues) {
  const Case cases[] = {
      {"a style before an address", {"-style", "Fusion", "gopher://h/"}, Action::Run,
       {"gopher://h/"}, "", {"-style", "Fusion"}},
      {"a style joined to its option", {"-style=Fusion", "gopher://h/"}, Action::Run,
       {"gopher://h/"}, "", {"-style=Fusion"}},
      {"two dashes", {"--platform", "offscreen", "--reverse", "gopher://h/"}, Action::Run,
       {"gopher://h/"}, "", {"--platform", "offscreen", "--reverse"}},
      {"a value that looks like an address is the option's",
       {"-qwindowtitle", "gopher://t/", "gopher://h/"}, Action::Run, {"gopher://h/"}, "",
       {"-qwindowtitle", "gopher://t/"}},
      {"a value that looks like an option is the option's",
       {"-title", "--help", "gopher://h/"}, Action::Run, {"gopher://h/"}, "",
       {"-title", "--help"}},
      {"options without a value", {"-widgetcount", "gopher://h/", "-nograb", "-sync"},
       Action::Run, {"gopher://h/"}, "", {"-widgetcount", "-nograb", "-sync"}},
      {"the X11 options", {"-display", ":1", "-geometry", "640x480+0+0", "-name", "sk"},
       Action::Run, {}, "", {"-display", ":1", "-geometry", "640x480+0+0", "-name", "sk"}},
      {"an empty joined value", {"-stylesheet="}, Action::Run, {}, "", {"-stylesheet="}},
      {"a joined value keeps its own equals sign", {"-qmljsdebugger=port:1234,block"},
       Action::Run, {}, "", {"-qmljsdebugger=port:1234,block"}},
      {"after -- a toolkit option is an address", {"--", "-style", "Fusion"}, Action::Run,
       {"-style", "Fusion"}, ""},
      {"help with a toolkit option", {"-reverse", "--help"}, Action::Help, {}, "",
       {"-reverse"}},
      {"a value is required", {"gopher://h/", "-style"}, Action::Refuse, {},
       refusal("option '-style' needs a value")},
      {"a value is required with two dashes too", {"--platform"}, Action::Refuse, {},
       refusal("option '--platform' needs a value")},
      {"no joined value where Qt takes none", {"-platform=xcb", "gopher://h/"}, Action::Refuse,
       {}, refusal("unknown option '-platform=xcb'")},
      {"no value on a flag", {"-reverse=1"}, Action::Refuse, {},
       refusal("unknown option '-reverse=1'")},
      {"three dashes are no Qt option", {"---style", "Fusion"}, Action::Refuse, {},
       refusal("unknown option '---style'")},
      {"a Qt option's prefix is no Qt option", {"-sty", "Fusion"}, Action::Refuse, {},
       refusal("unknown option '-sty'")},
      {"an unknown option after Qt's", {"-style", "Fusion", "-bogus"}, Action::Refuse, {},
       refusal("unknown option '-bogus'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = readCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.addresses, c.addresses);
    EXPECT_EQ(line.complaint, c.complaint);
    EXPECT_EQ(line.toolkitArguments, c.toolkit);
  }
}

TEST(CommandLine, EveryQtOptionIsTakenInEachOfItsForms) {
  for (const ToolkitOption& option : toolkitOptions()) {
    const std::string name(option.name);
    SCOPED_TRACE(name);
    for (const std::string& dashes : {std::string("-"), std::string("--")}) {
      const std::string arg = dashes + name;
      const std::vector<std::string_view> args =
          option.takesValue ? std::vector<std::string_view>{arg, "v", "gopher://h/"}
                            : std::vector<std::string_view>{arg, "gopher://h/"};
      const CommandLine line = readCommandLine(args);
      EXPECT_EQ(line.action, Action::Run);
      EXPECT_EQ(line.addresses, Strings{"gopher://h/"});
      const std::string joined = arg + "=v";
      const CommandLine joinedLine = readCommandLine({joined, "gopher://h/"});
      EXPECT_EQ(joinedLine.action, option.joinedValue ? Action::Run : Action::Refuse);
    }
  }
}

TEST(CommandLine, ToolkitValueIsTheLastOneGivenInEitherForm) {
  struct ValueCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* option;
    std::optional<std::string> value;
  };
  const ValueCase cases[] = {
      {"none given", {"gopher://h/"}, "display", std::nullopt},
      {"given", {"-display", ":3"}, "display", ":3"},
      {"two dashes", {"--display", ":3"}, "display", ":3"},
      {"the last wins", {"-platform", "xcb", "-platform", "offscreen"}, "platform", "offscreen"},
      {"joined", {"-style", "Windows", "--style=Fusion"}, "style", "Fusion"},
      {"another option's value is not taken", {"-title", "-display", "-display", ":2"},
       "display", ":2"},
      {"a value named like the option is not the option", {"-qwindowtitle", "-platform"},
       "platform", std::nullopt},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolkitValue(readCommandLine(c.args), c.option), c.value);
  }
}

}  // namespace
