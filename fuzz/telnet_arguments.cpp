// The command line of a terminal session is built from a host and a port a server sent: no
// argument may be taken for an option, or split into two by a blank, or carry a control
// character to the program.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "actions/Telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string host = in.ConsumeRandomLengthString(512);
  const std::string port = in.ConsumeRemainingBytesAsString();

  const auto args = telnetArguments(host, port);
  if (!args) return 0;
  require(!args->empty() && args->size() <= 2, "the host and at most a port");
  require((*args)[0] == host, "the first argument is the host as sent");
  if (args->size() == 2) require((*args)[1] == port, "the second argument is the port as sent");
  for (const std::string& arg : *args) {
    require(!arg.empty(), "no empty argument");
    require(arg.front() != '-', "no argument begins with '-'");
    for (const char c : arg) require(!isControlOrBlank(c), "no blank or control character");
  }
  return 0;
}
