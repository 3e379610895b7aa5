#include "actions/Telnet.h"

#include "net/ItemTypes.h"
#include "platform/system/Environment.h"
#include "platform/system/TextCut.h"

std::optional<std::vector<std::string>> telnetArguments(std::string_view host,
                                                        std::string_view port) {
  if (host.empty() || host.front() == '-') return std::nullopt;
  for (const char c : host)
    if (c == ' ' || isControlByte(c)) return std::nullopt;
  constexpr unsigned long MaxPort = 65535;
  unsigned long value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > MaxPort) return std::nullopt;
  }
  std::vector<std::string> args{std::string(host)};
  // A port that begins with '0' (the usual "0" of telnet items) or is empty is left out,
  // so the program uses its own default port.
  if (port.empty() || port.front() == '0') return args;
  args.emplace_back(port);
  return args;
}

std::string terminalProgram(std::string_view setting) {
  if (settingIsEmpty(setting)) return telnet::DefaultProgram;
  return std::string(stripDrivePrefix(setting));
}

std::optional<std::string> loginHint(std::string_view requestLine) {
  if (settingIsEmpty(requestLine)) return std::nullopt;
  std::string text("When connected, log in as ");
  text.append(requestLine);
  return text;
}
