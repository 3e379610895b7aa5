// The application object: makes windows, runs dialogs and the message loop.

#include <QApplication>
#include <QEventLoop>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "app/AppState.h"
#include "platform/Dialog.h"
#include "platform/Window.h"
#include "platform/WindowSupport.h"
#include "resources/Resources.h"

struct TApplication::Impl {
  int argc = 0;
  std::vector<char*> argv;
  std::unique_ptr<QApplication> ownApp;
};

TApplication::TApplication(const std::string& name, int argc, char** argv)
    : Name(name), d_(std::make_unique<Impl>()) {
  if (QApplication::instance() == nullptr) {
    d_->argc = argc;
    for (int i = 0; i < argc; ++i) d_->argv.push_back(argv[i]);
    d_->argv.push_back(nullptr);
    d_->ownApp = std::make_unique<QApplication>(d_->argc, d_->argv.data());
  }
  // The program ends by its quit message only, never because Qt saw the last window go.
  QGuiApplication::setQuitOnLastWindowClosed(false);
#ifdef SKEIN_APP_ID
  // Task bars and Wayland compositors then show the installed entry's name and icon for our
  // windows.
  QGuiApplication::setDesktopFileName(QStringLiteral(SKEIN_APP_ID));
#endif
  PlatformState& p = app().platform;
  p.application = this;
  p.quitPosted = false;
  p.quitCode = 0;
  installBlockingHook();
}

TApplication::~TApplication() {
  runDeferredDeletes();
  delete MainWindow;  // its destructor clears MainWindow
  MainWindow = nullptr;
  runDeferredDeletes();
  if (app().platform.application == this) app().platform.application = nullptr;
  if (d_->ownApp) {
    // The hook processes Qt events; it must not outlive the QApplication made here.
    app().sockets.blockingHook = nullptr;
    d_->ownApp.reset();
  }
}

void TApplication::InitInstance() {
  InitMainWindow();
  if (MainWindow != nullptr) MakeWindow(MainWindow);
}

TWindowsObject* TApplication::MakeWindow(TWindowsObject* w) { return makeWindow(w); }

int TApplication::ExecDialog(TDialog* d) { return execDialog(std::unique_ptr<TDialog>(d)); }

int TApplication::Run() {
  InitInstance();
  PlatformState& p = app().platform;
  if (!p.quitPosted && MainWindow != nullptr) {
    QEventLoop loop;
    p.mainLoop = &loop;
    loop.exec();
    p.mainLoop = nullptr;
  }
  runDeferredDeletes();
  // Without a main window nothing could ever post the quit message.
  Status = p.quitPosted ? p.quitCode : (MainWindow == nullptr ? -1 : 0);
  return Status;
}

void TApplication::LoadAccelerators(const std::string& name) {
  const auto* table = resources::findAccelerators(name);
  if (table == nullptr || MainWindow == nullptr || MainWindow->HWindow() == nullptr) return;
  TMDIFrame* frame = MainWindow;
  for (const resources::Accelerator& a : *table) {
    QKeySequence keys;
    switch (a.key) {
      case resources::AccelKey::F3:
        keys = QKeySequence(Qt::Key_F3);
        break;
    }
    auto* shortcut = new QShortcut(keys, frame->HWindow());  // a child of the frame window
    shortcut->setContext(Qt::WindowShortcut);
    const int id = a.command;
    QObject::connect(shortcut, &QShortcut::activated, frame->HWindow(), [frame, id] {
      // Like a menu accelerator: nothing while the item it stands for is grayed.
      TMenu* menu = frame->GetMenu();
      if (menu != nullptr && !menu->ItemText(id).empty() && !menu->IsEnabled(id)) return;
      DispatchScope scope;
      frame->Command(id);
    });
  }
}

TWindowsObject* makeWindow(TWindowsObject* w) {
  if (w == nullptr) return nullptr;
  if (!w->Create()) {
    if (!w->isDestroying()) w->destroyWindow();
    return nullptr;
  }
  return w;
}

void PostQuitMessage(int exitCode) {
  PlatformState& p = app().platform;
  p.quitPosted = true;
  p.quitCode = exitCode;
  // A loop that runs ends once control is back in it; one that starts later sees the flag.
  if (p.mainLoop != nullptr) p.mainLoop->exit(exitCode);
}

bool QuitPosted() { return app().platform.quitPosted; }
