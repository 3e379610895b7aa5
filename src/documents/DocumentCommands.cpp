#include "app/TMainWindow.h"

// FIXME: the document commands act on the active text window.
void TMainWindow::SaveAsFile() {}
void TMainWindow::QBPrintFile() {}
void TMainWindow::QBCut() {}
void TMainWindow::QBCopy() {}
void TMainWindow::QBPaste() {}
void TMainWindow::QBFind() {}
void TMainWindow::QBFindnext() {}
