#include "SkeinClient.h"

#include <QCoreApplication>

#include "app/AppState.h"

// FIXME: set to 1 once the main frame and the browser window are built (TMainWindow.cpp,
// TLBoxConnect.cpp); until then the Skein benchmarks report that they cannot run.
#define SKEIN_BENCH_HAS_FRAME 1

#if SKEIN_BENCH_HAS_FRAME
#include "app/TCMDLGApp.h"
#include "app/TMainWindow.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"
#include "platform/Window.h"
#endif

struct SkeinClient::Impl {
#if SKEIN_BENCH_HAS_FRAME
  std::unique_ptr<TCMDLGApp> application;
  TWindow* window = nullptr;
#endif
};

SkeinClient::SkeinClient(int argc, char** argv) : d_(std::make_unique<Impl>()) {
#if SKEIN_BENCH_HAS_FRAME
  resetAppState();
  d_->application = std::make_unique<TCMDLGApp>("CMDLGAP", argc, argv);
  d_->application->InitInstance();
  if (!app().CALLWINDOW) problem_ = "the main frame was not created";
#else
  (void)argc;
  (void)argv;
  problem_ = "the main frame is not built yet";
#endif
}

SkeinClient::~SkeinClient() { closeWindow(); }

bool SkeinClient::ready() const {
#if SKEIN_BENCH_HAS_FRAME
  return app().CALLWINDOW != nullptr;
#else
  return false;
#endif
}

long SkeinClient::open(const std::string& host, const std::string& port,
                       const std::string& selector, char itemType) {
#if SKEIN_BENCH_HAS_FRAME
  closeWindow();
  AppState& s = app();
  s.HOST = host;
  s.PORT = port;
  s.COMD = selector + "\r\n";
  s.TITLE = "Benchmark";
  s.ITEMFLAG = static_cast<signed char>(itemType);
  s.BOOKWINDOW = 0;
  d_->window = s.CALLWINDOW->CreateChild();
  // Let the window lay out and paint once: the figure is "until the user sees it".
  QCoreApplication::processEvents();
  auto* browser = dynamic_cast<TLBoxConnect*>(d_->window);
  if (!browser) {
    problem_ = "CreateChild made no browser window";
    return -1;
  }
  if (browser->BoxType == '1' && browser->ListBox) return browser->ListBox->GetCount();
  if (browser->BoxType == '0' && browser->FileBox) return browser->FileBox->GetNumLines();
  problem_ = "the window shows a notice instead of the item";
  return -1;
#else
  (void)host;
  (void)port;
  (void)selector;
  (void)itemType;
  return -1;
#endif
}

void SkeinClient::closeWindow() {
#if SKEIN_BENCH_HAS_FRAME
  if (d_ && d_->window) {
    d_->window->CloseWindow();
    d_->window = nullptr;
    QCoreApplication::processEvents();
  }
#endif
}

TWindow* SkeinClient::window() const {
#if SKEIN_BENCH_HAS_FRAME
  return d_ ? d_->window : nullptr;
#else
  return nullptr;
#endif
}
