#include "app/TMainWindow.h"

// FIXME: run the Configuration dialog ("DIALOG_1") modally.
void TMainWindow::QBConfig() {}
