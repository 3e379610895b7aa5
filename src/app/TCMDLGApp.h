#pragma once
// The application object: it makes the main frame with its status line and loads the F3
// accelerator, then runs the message loop until the quit message.

#include <string>

#include "platform/Window.h"

// Shown in the About box.
inline constexpr char SkeinVersion[] = "0.1.0";

class TCMDLGApp : public TApplication {
 public:
  TCMDLGApp(const std::string& lpszNam, int argc, char** argv);
  ~TCMDLGApp() override;

  void InitInstance() override;
  void InitMainWindow() override;
};
