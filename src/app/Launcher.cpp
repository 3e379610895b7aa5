#include "app/Launcher.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/system/Environment.h"
#include "platform/system/HandOver.h"

void useToolkitDisplay(const CommandLine& line) {
  if (const std::optional<std::string> display = toolkitValue(line, "display"))
    ::setenv("DISPLAY", display->c_str(), 1);
  if (const std::optional<std::string> platform = toolkitValue(line, "platform"))
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

std::vector<std::string> wholeProgramPlaces(const std::string& self, const std::string& installed) {
  std::vector<std::string> places;
  const std::size_t slash = self.rfind('/');
  // Without a folder of its own the program looks nowhere relative: never in the current one.
  if (slash != std::string::npos) places.push_back(self.substr(0, slash) + "/libexec/skein/skein");
  if (!installed.empty() && installed.front() == '/')
    places.push_back(installed);
  else if (!installed.empty() && slash != std::string::npos)
    places.push_back(self.substr(0, slash) + "/" + installed);
  return places;
}

int launch(int argc, char** argv, const std::string& installed) {
  const CommandLine line = readCommandLine(argc, argv);
  if (line.action == CommandLine::Action::Run && !line.addresses.empty()) {
    useToolkitDisplay(line);
    const std::string socket = instance::socketPath();
    // While another start is on its way to listening, wait for it: its program takes these.
    const instance::StartTurn turn(socket);
    if (instance::handOver(socket, line.addresses)) return 0;
  }  // The turn is given up here; the whole program takes its own.
  // Told at the end: the first place that failed otherwise than by having no program, or
  // else the last one tried.
  std::string failed;
  int error = 0;
  for (const std::string& place : wholeProgramPlaces(ownProgramFile(), installed)) {
    ::execv(place.c_str(), argv);
    if (error == 0 || error == ENOENT) {
      failed = place;
      error = errno;
    }
  }
  std::fprintf(stderr, "skein: cannot start the program %s: %s\n", failed.c_str(),
               std::strerror(error));
  return CannotStartStatus;
}
