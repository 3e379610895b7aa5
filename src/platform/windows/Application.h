#pragma once

#include <memory>
#include <string>

class TDialog;
class TMDIFrame;
class TWindowsObject;

// The application: makes windows, runs modal dialogs and the message loop.
class TApplication {
 public:
  TApplication(const std::string& name, int argc = 0, char** argv = nullptr);
  virtual ~TApplication();

  // Creates the window object's widget and shows it; on failure destroys the object and
  // returns null. The object keeps its owner (its parent, or the application for the frame).
  TWindowsObject* MakeWindow(TWindowsObject* w);
  // Runs a dialog object modally and deletes it; its result (IDOK is 1).
  int ExecDialog(TDialog* d);
  // InitInstance (which calls InitMainWindow), then the message loop until the quit message.
  // Meanwhile SIGTERM, SIGHUP and SIGINT end a waiting socket call and open dialogs and then
  // run the main window's Exit command; a second one ends the program at once.
  int Run();
  int Status = 0;

  virtual void InitInstance();
  virtual void InitMainWindow() {}

  TMDIFrame* MainWindow = nullptr;  // owned by the application once set
  std::string Name;

  // F3 sends command 126 to the main window while that item is enabled.
  void LoadAccelerators(const std::string& name);

 private:
  struct Impl;
  struct TerminationWatch;
  std::unique_ptr<Impl> d_;
};

// MakeWindow and ExecDialog without an application object (the members call these).
TWindowsObject* makeWindow(TWindowsObject* w);
int execDialog(std::unique_ptr<TDialog> d);

// Posts the quit message; the message loop ends with exitCode as Status.
void PostQuitMessage(int exitCode);
// True once the quit message was posted in this run.
bool QuitPosted();
