#include "app/TMainWindow.h"

// FIXME: the bookmark window and its commands.
void TMainWindow::QBSetBook() {}
void TMainWindow::QBDeleBook() {}
TWindow* TMainWindow::CreateBookmarkWindow() { return nullptr; }
void TMainWindow::CloseBookmarkWindow() {}
