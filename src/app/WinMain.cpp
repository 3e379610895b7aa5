#include "app/WinMain.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/CommandLine.h"
#include "app/Launcher.h"
#include "app/Startup.h"
#include "app/TCMDLGApp.h"
#include "platform/windows/InstanceChannel.h"

int WinMain(int argc, char** argv) {
  CommandLine line = readCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Refuse:
      std::fputs(line.complaint.c_str(), stderr);
      return BadUsageStatus;
    case CommandLine::Action::Run:
      break;
  }
  useToolkitDisplay(line);

  // The program already running on this display opens them; when none answers, this one
  // starts and opens them itself. Until it listens, other starts wait for their turn.
  const std::string socket = instance::socketPath();
  auto turn = std::make_unique<instance::StartTurn>(socket);
  if (!line.addresses.empty() && instance::handOver(socket, line.addresses)) return 0;

  // When the working directory is missing, start-up leaves MGOON at 0 and the main frame
  // says so in a message box before the message loop ends at once.
  StartUp();
  // Qt sees the program's name and its own options only, never an address; the strings stay
  // in line for as long as the application lives, as Qt wants.
  std::vector<char*> toolkitArgv;
  if (argc > 0) {
    toolkitArgv.push_back(argv[0]);
    for (std::string& arg : line.toolkitArguments) toolkitArgv.push_back(arg.data());
  }
  const int toolkitArgc = static_cast<int>(toolkitArgv.size());
  toolkitArgv.push_back(nullptr);
  int status = 0;
  {
    TCMDLGApp App("CMDLGAP", toolkitArgc, toolkitArgv.data(), std::move(line.addresses),
                  std::move(turn));
    App.Run();
    status = App.Status;
  }
  return status;
}
