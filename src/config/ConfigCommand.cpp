#include <memory>

#include "app/TMainWindow.h"
#include "config/TDialogConfig.h"
#include "platform/windows/Application.h"

// Runs the Configuration dialog modally, with the frame as its owner. Its result is not
// needed: Save has already stored the settings when the dialog returns.
void TMainWindow::QBConfig() {
  execDialog(std::make_unique<TDialogConfig>(this, "DIALOG_1"));
}
