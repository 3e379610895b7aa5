#pragma once
// Telnet (type '8') and tn3270 (type 'T') items: the program and the arguments an external
// terminal program is started with (actions/TerminalSession.h starts it).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telnet {
// Used where the telnet or tn3270 setting is empty.
inline constexpr const char* DefaultProgram = "x-terminal-emulator -e telnet";
inline constexpr const char* NotAvailable = "Telnet not available";
}  // namespace telnet

// The arguments that follow the program: the host, then the port unless it is empty or begins
// with '0'. The port is the whole field of the site record and must be decimal digits naming
// 0 to 65535. Nothing when the port is anything else, or when the host could be taken for an
// option or holds blanks or control characters: a server must not be able to inject options
// or commands, nor have the terminal open some other port than the one it named.
std::optional<std::vector<std::string>> telnetArguments(std::string_view host,
                                                        std::string_view port);

// The program setting to run: the setting without its drive prefix, or the default program
// when the setting is empty.
std::string terminalProgram(std::string_view setting);

// The text of the information box about the login name, or nothing when the request line
// holds none.
std::optional<std::string> loginHint(std::string_view requestLine);
