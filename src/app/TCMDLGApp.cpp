#include "app/TCMDLGApp.h"

#include <memory>

#include "app/AppState.h"
#include "app/TMainWindow.h"

namespace {
// The status line along the bottom of the frame; WMSize keeps it there.
constexpr int StatusX = 0;
constexpr int StatusY = 405;
constexpr int StatusW = 630;
constexpr int StatusH = 20;
constexpr int StatusTextLen = 60;
}  // namespace

TCMDLGApp::TCMDLGApp(const std::string& lpszNam, int argc, char** argv)
    : TApplication(lpszNam, argc, argv) {}

TCMDLGApp::~TCMDLGApp() = default;

void TCMDLGApp::InitInstance() {
  TApplication::InitInstance();
  LoadAccelerators("ACCELERATORS_1");
}

void TCMDLGApp::InitMainWindow() {
  auto frame = std::make_unique<TMainWindow>("Skein for Windows", "GOPHERMENU");
  app().CALLWINDOW = frame.get();
  frame->Attr.Style |= WS_VISIBLE;
  MainWindow = frame.release();  // the application owns its main window from here on

  // Owned by the frame's child list, like every control.
  auto* status = new TStatic(MainWindow, -1, "", StatusX, StatusY, StatusW, StatusH, StatusTextLen);
  status->Attr.Style |= WS_BORDER | SS_CENTER;
  app().DESCSTATIC = status;
}
