#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace {

using Action = CommandLine::Action;

struct Case {
  const char* name;
  std::vector<std::string_view> args;
  Action action;
  std::vector<std::string> addresses;
  std::string complaint;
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
       "skein: unknown option '--frobnicate'\nTry 'skein --help' for more information.\n"},
      {"toolkit options are not ours", {"-platform", "xcb"}, Action::Refuse, {},
       "skein: unknown option '-platform'\nTry 'skein --help' for more information.\n"},
      {"unknown option beats help", {"-x", "--help"}, Action::Refuse, {},
       "skein: unknown option '-x'\nTry 'skein --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = readCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.addresses, c.addresses);
    EXPECT_EQ(line.complaint, c.complaint);
  }
}

}  // namespace
