#include "app/TCMDLGApp.h"

#include <memory>

#include "app/AppState.h"
#include "app/TMainWindow.h"
#include "platform/controls/Static.h"
#include "platform/windows/Application.h"
#include "platform/windows/InstanceChannel.h"

namespace {
// The status line along the bottom of the frame; WMSize keeps it there.
constexpr int StatusX = 0;
constexpr int StatusY = 405;
constexpr int StatusW = 630;
constexpr int StatusH = 20;
constexpr int StatusTextLen = 60;
}  // namespace

// argv holds what the toolkit may read: the program's name and Qt's own options (WinMain
// sets the addresses apart), so that an address is never taken for a toolkit option.
TCMDLGApp::TCMDLGApp(const std::string& lpszNam, int argc, char** argv,
                     std::vector<std::string> addresses, std::unique_ptr<instance::StartTurn> turn)
    : TApplication(lpszNam, argc, argv),
      addresses_(std::move(addresses)),
      turn_(std::move(turn)) {}

TCMDLGApp::~TCMDLGApp() = default;

void TCMDLGApp::InitInstance() {
  // Listening comes first: making the frame runs the start-up actions and the command line's
  // addresses, whose fetches and dialogs can take long, and a later start must find this
  // program all the while. What it hands over opens once they are done.
  listenForLaterStarts();
  turn_.reset();
  TApplication::InitInstance();
  LoadAccelerators("ACCELERATORS_1");
}

void TCMDLGApp::listenForLaterStarts() {
  // A program that cannot run (no working directory) leaves later starts to run their own.
  if (app().MGOON == 0 || QuitPosted()) return;
  auto server = std::make_unique<instance::Server>();
  const bool listening = server->listen(
      instance::socketPath(),
      [](std::vector<std::string> addresses) {
        TMainWindow* frame = app().CALLWINDOW;
        if (frame == nullptr || QuitPosted()) return;
        frame->queueAddresses(std::move(addresses));
        instance::bringToFront(frame);
        // Before the start-up actions ran, they open the addresses themselves.
        if (frame->startUpOver()) frame->OpenPendingUrls();
      },
      [] {
        // A program on its way out takes no more addresses.
        if (QuitPosted()) return false;
        // One that is busy (a fetch, a dialog) opens them later, but shows at once that it
        // has them.
        instance::bringToFront(app().CALLWINDOW);
        return true;
      });
  if (listening) server_ = std::move(server);
}

void TCMDLGApp::InitMainWindow() {
  auto frame = std::make_unique<TMainWindow>("Skein for Windows", "GOPHERMENU");
  app().CALLWINDOW = frame.get();
  frame->queueAddresses(std::move(addresses_));
  frame->Attr.Style |= WS_VISIBLE;
  MainWindow = frame.release();  // the application owns its main window from here on

  // Owned by the frame's child list, like every control.
  auto* status = new TStatic(MainWindow, -1, "", StatusX, StatusY, StatusW, StatusH, StatusTextLen);
  status->Attr.Style |= WS_BORDER | SS_CENTER;
  app().DESCSTATIC = status;
}
