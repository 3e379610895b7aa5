// The application object: makes windows, runs dialogs and the message loop.

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeySequence>
#include <QShortcut>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/dialogs/Dialog.h"
#include "platform/system/SocketLayer.h"
#include "platform/windows/Application.h"
#include "platform/windows/BlockingHook.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/PlatformState.h"
#include "platform/windows/ResourceTables.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

// The platform's standard identifier of the Exit command.
constexpr int ExitId = 24340;

// The signals that ask a program to end: logout, shutdown, kill, ^C.
constexpr int TerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What the signal handler may touch: a flag and the write end of the self-pipe. Everything
// else happens in the event loop, which reads the pipe.
volatile std::sig_atomic_t terminationAsked = 0;
volatile int terminationPipe = -1;

void onTerminationSignal(int sig) {
  if (terminationAsked != 0) {
    // A second request while the orderly exit runs: the user means it.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  terminationAsked = 1;
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  if (terminationPipe >= 0) {
    const ssize_t written = ::write(terminationPipe, &byte, 1);
    static_cast<void>(written);  // a full pipe already holds a request
  }
  errno = saved;
}

// From a termination request until Exit runs, what starts meanwhile ends as what ran at the
// request did: every socket call fails as cancelled at once, and a modal dialog that opens is
// dismissed as Cancel dismisses it. The request may come while a dialog closes, before a
// transfer's first wait or between two of its waits, when there is nothing yet to cancel; a
// transfer cut short may also stop to say so. Without this the exit would wait behind them.
class EndWhatStarts : public QObject {
 public:
  EndWhatStarts() {
    QCoreApplication::instance()->installEventFilter(this);
    socketLayerState().cancelAll = true;
  }
  ~EndWhatStarts() override { stop(); }
  EndWhatStarts(const EndWhatStarts&) = delete;
  EndWhatStarts& operator=(const EndWhatStarts&) = delete;

  // Exit itself waits for the user as it always does.
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    socketLayerState().cancelAll = false;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(o);
    // Queued: a dialog dismissed while it is being shown would leave its loop waiting.
    if (dialog != nullptr && dialog->isModal())
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    return false;
  }

 private:
  bool stopped_ = false;
};

// Ends what is running the way the user would and then runs Exit: a waiting socket call is
// cancelled as Escape cancels it, an open context menu closed as Escape closes it, an open
// dialog dismissed as Cancel dismisses it.
void exitOnRequest(TApplication* application, std::shared_ptr<EndWhatStarts> ending) {
  if (socketLayerState().inBlockingCall) WSACancelBlockingCall();
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->reject();
  }
  runWhenUnwound([application, ending = std::move(ending)] {
    ending->stop();
    if (platformState().application != application) return;
    if (application->MainWindow == nullptr) {
      PostQuitMessage(0);
      return;
    }
    application->MainWindow->Command(ExitId);
    if (!QuitPosted()) PostQuitMessage(0);
  });
}

}  // namespace

// While the message loop runs, a termination signal is an Exit command.
struct TApplication::TerminationWatch {
  explicit TerminationWatch(TApplication* application) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd = fds[0];
    writeFd = fds[1];
    notifier = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, application] {
      char buf[16];
      while (::read(readFd, buf, sizeof buf) > 0) {
      }
      if (!handled) {
        handled = true;
        ending = std::make_shared<EndWhatStarts>();
        exitOnRequest(application, ending);
      }
    });
    terminationAsked = 0;
    terminationPipe = writeFd;
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(TerminationSignals); ++i) {
      ::sigaction(TerminationSignals[i], nullptr, &previous[i]);
      // A signal the program was started to ignore (nohup, a background job's ^C) stays
      // ignored: whoever started it so does not want it to end by that signal.
      if (previous[i].sa_handler == SIG_IGN) continue;
      ::sigaction(TerminationSignals[i], &sa, nullptr);
    }
  }
  ~TerminationWatch() {
    if (writeFd < 0) return;
    for (std::size_t i = 0; i < std::size(TerminationSignals); ++i)
      ::sigaction(TerminationSignals[i], &previous[i], nullptr);
    terminationPipe = -1;
    if (ending) ending->stop();
    notifier.reset();
    ::close(readFd);
    ::close(writeFd);
  }
  TerminationWatch(const TerminationWatch&) = delete;
  TerminationWatch& operator=(const TerminationWatch&) = delete;

  int readFd = -1;
  int writeFd = -1;
  bool handled = false;
  struct sigaction previous[std::size(TerminationSignals)] {};
  std::unique_ptr<QSocketNotifier> notifier;
  std::shared_ptr<EndWhatStarts> ending;
};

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
    // The font configuration (some sixty XML files) is the largest single read before the
    // first window can show text. It is read aside while the frame and its menus are built,
    // which needs no font yet, and is awaited before the first window is shown and measures
    // its text; Qt then finds it loaded. Read beside the toolkit's connection to the display
    // instead, the two slowed each other down.
    platformState().fontConfiguration = std::jthread([] { FcInit(); });
  }
  // The program ends by its quit message only, never because Qt saw the last window go.
  QGuiApplication::setQuitOnLastWindowClosed(false);
#ifdef SKEIN_APP_ID
  // Task bars and Wayland compositors then show the installed entry's name and icon for our
  // windows.
  QGuiApplication::setDesktopFileName(QStringLiteral(SKEIN_APP_ID));
#endif
  PlatformState& p = platformState();
  p.application = this;
  p.quitPosted = false;
  p.quitCode = 0;
  installBlockingHook();
}

void awaitFontConfiguration() {
  std::jthread& reading = platformState().fontConfiguration;
  if (reading.joinable()) reading.join();
}

TApplication::~TApplication() {
  awaitFontConfiguration();
  runDeferredDeletes();
  delete MainWindow;  // its destructor clears MainWindow
  MainWindow = nullptr;
  runDeferredDeletes();
  if (platformState().application == this) platformState().application = nullptr;
  if (d_->ownApp) {
    // The hook processes Qt events; it must not outlive the QApplication made here.
    socketLayerState().blockingHook = nullptr;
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
  PlatformState& p = platformState();
  if (!p.quitPosted && MainWindow != nullptr) {
    TerminationWatch watch(this);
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
  const auto* table = resources::acceleratorsNamed(name);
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
      frame->deliverShownBeforeCommand();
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
  PlatformState& p = platformState();
  p.quitPosted = true;
  p.quitCode = exitCode;
  // A loop that runs ends once control is back in it; one that starts later sees the flag.
  if (p.mainLoop != nullptr) p.mainLoop->exit(exitCode);
}

bool QuitPosted() { return platformState().quitPosted; }
