#pragma once
// The application object: it makes the main frame with its status line and loads the F3
// accelerator, then runs the message loop until the quit message.

#include <memory>
#include <string>
#include <vector>

#include "platform/windows/Application.h"
#include "platform/windows/InstanceChannel.h"
#include "platform/windows/MDIFrame.h"

class TCMDLGApp : public TApplication {
 public:
  // addresses: the gopher:// addresses of the command line, opened after the start-up actions.
  // turn: this start's turn among the starts on this display, given up once it listens.
  TCMDLGApp(const std::string& lpszNam, int argc, char** argv,
            std::vector<std::string> addresses = {},
            std::unique_ptr<instance::StartTurn> turn = nullptr);
  ~TCMDLGApp() override;

  void InitInstance() override;
  void InitMainWindow() override;

 private:
  // Takes the addresses that later starts on this display hand over.
  void listenForLaterStarts();

  std::vector<std::string> addresses_;
  std::unique_ptr<instance::StartTurn> turn_;
  std::unique_ptr<instance::Server> server_;
};
