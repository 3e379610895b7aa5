#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actions/Telnet.h"

namespace {

using Args = std::vector<std::string>;

TEST(TelnetArguments, PassesPortOnlyWhenItNamesOne) {
  const struct {
    const char* name;
    const char* port;
    std::optional<Args> args;
  } cases[] = {
      {"port 0", "0", Args{"host.example"}},
      {"port 23", "23", Args{"host.example", "23"}},
      {"leading zero", "023", Args{"host.example"}},
      {"empty port", "", Args{"host.example"}},
      {"four digits", "2323", Args{"host.example", "2323"}},
      {"option as port", "-x", std::nullopt},
      {"letters in port", "2a", std::nullopt},
      {"blank in port", "2 3", std::nullopt},
      {"highest port", "65535", Args{"host.example", "65535"}},
      {"lowest port", "1", Args{"host.example", "1"}},
      {"one past the highest", "65536", std::nullopt},
      {"six digits whose first five are a port", "700001", std::nullopt},
      {"twenty digits", "12345678901234567890", std::nullopt},
      {"leading zero past the highest", "0700001", std::nullopt},
      {"trailing blank", "23 ", std::nullopt},
      {"sign", "+23", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(telnetArguments("host.example", c.port), c.args) << c.name;
}

TEST(TelnetArguments, RefusesHostsThatCouldInjectOptionsOrCommands) {
  for (const char* host : {"; touch x", "-oProxyCommand=x", "a b", "", "a\tb", "a\rb", "a\nb", "a\x1b"})
    EXPECT_EQ(telnetArguments(host, "23"), std::nullopt) << host;
  EXPECT_EQ(telnetArguments("a;b", "23"), (Args{"a;b", "23"}));  // harmless without a shell
  EXPECT_EQ(telnetArguments("::1", ""), (Args{"::1"}));
}

TEST(TerminalProgram, FallsBackToDefaultAndDropsDriveLetter) {
  const struct {
    const char* setting;
    const char* program;
  } cases[] = {
      {"", "x-terminal-emulator -e telnet"},
      {" telnet", "x-terminal-emulator -e telnet"},
      {"\r\n", "x-terminal-emulator -e telnet"},
      {"telnet", "telnet"},
      {"C:\\net\\tn.exe", "\\net\\tn.exe"},
      {"xterm -e ssh host:22", "xterm -e ssh host:22"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalProgram(c.setting), c.program) << c.setting;
}

TEST(LoginHint, ShownOnlyForALoginName) {
  EXPECT_EQ(loginHint("\r\n"), std::nullopt);
  EXPECT_EQ(loginHint(""), std::nullopt);
  EXPECT_EQ(loginHint(" guest\r\n"), std::nullopt);
  // A selector with % signs must not be read as a format.
  EXPECT_EQ(loginHint("guest%s%n\r\n"), "When connected, log in as guest%s%n\r\n");
}

}  // namespace
