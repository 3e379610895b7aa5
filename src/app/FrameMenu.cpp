#include "app/FrameMenu.h"

#include "app/AppState.h"
#include "app/TMainWindow.h"

void updateFrameMenu() {
  if (TMainWindow* frame = app().CALLWINDOW) frame->UpdateMenuStates();
}
