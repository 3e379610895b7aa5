#include "app/WinMain.h"

#include "app/AppState.h"
#include "app/Startup.h"
#include "app/TCMDLGApp.h"

int WinMain(int argc, char** argv) {
  // When the working directory is missing, start-up leaves MGOON at 0 and the main frame
  // says so in a message box before the message loop ends at once.
  StartUp();
  int status = 0;
  {
    TCMDLGApp App("CMDLGAP", argc, argv);
    App.Run();
    status = App.Status;
  }
  return status;
}
