#include "SkeinClient.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <chrono>

#include "actions/RetrieveBinary.h"
#include "app/AppState.h"
#include "app/TCMDLGApp.h"
#include "app/TMainWindow.h"
#include "browser/TLBoxConnect.h"
#include "documents/TFileEd.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers the download's two dialogs as a user would, noting when Enter went to the save
// dialog and when the completion box came up.
class DownloadAnswers : public QObject {
 public:
  DownloadAnswers() { QApplication::instance()->installEventFilter(this); }
  ~DownloadAnswers() override { QApplication::instance()->removeEventFilter(this); }

  Clock::time_point entered{}, done{};
  std::string boxText;
  int saveDialogs = 0;

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow()) return false;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
      if (done == Clock::time_point{}) done = Clock::now();
      boxText = box->text().toStdString();
    }
    // Answered from the dialog's own loop, once it runs.
    QPointer<QDialog> target = dialog;
    QMetaObject::invokeMethod(
        this,
        [this, target] {
          if (target == nullptr || !target->isVisible()) return;
          if (auto* files = qobject_cast<QFileDialog*>(target.data())) {
            ++saveDialogs;
            entered = Clock::now();
            static_cast<QDialog*>(files)->accept();
          } else if (auto* box = qobject_cast<QMessageBox*>(target.data())) {
            box->done(QMessageBox::Ok);
          } else {
            target->reject();
          }
        },
        Qt::QueuedConnection);
    return false;
  }
};

}  // namespace

struct SkeinClient::Impl {
  std::unique_ptr<TCMDLGApp> application;
  TWindow* window = nullptr;
};

SkeinClient::SkeinClient(int argc, char** argv) : d_(std::make_unique<Impl>()) {
  resetAppState();
  d_->application = std::make_unique<TCMDLGApp>("CMDLGAP", argc, argv);
  d_->application->InitInstance();
  if (!app().CALLWINDOW) problem_ = "the main frame was not created";
}

SkeinClient::~SkeinClient() { closeWindow(); }

bool SkeinClient::ready() const { return app().CALLWINDOW != nullptr; }

void SkeinClient::setWorkingDirectory(const std::string& dir) { app().GOPHWKDR = dir; }

long SkeinClient::open(const std::string& host, const std::string& port,
                       const std::string& selector, char itemType) {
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
  if (browser->boxType() == '1' && browser->menuList()) return browser->menuList()->GetCount();
  if (browser->boxType() == '0' && browser->documentView()) return browser->documentView()->GetNumLines();
  problem_ = "the window shows a notice instead of the item";
  return -1;
}

void SkeinClient::closeWindow() {
  if (d_ && d_->window) {
    d_->window->CloseWindow();
    d_->window = nullptr;
    QCoreApplication::processEvents();
  }
}

double SkeinClient::download(const std::string& host, const std::string& port,
                             const std::string& selector) {
  closeWindow();
  AppState& s = app();
  s.HOST = host;
  s.PORT = port;
  s.COMD = selector;  // the transfer adds its own line end
  s.ITEMFLAG = '9';
  DownloadAnswers answers;
  retrieveBinary(*s.CALLWINDOW);
  if (answers.saveDialogs != 1) {
    problem_ = "the save dialog did not come once";
    return -1;
  }
  if (answers.boxText != "Binary file retrieval complete!") {
    problem_ = "the download ended with \"" + answers.boxText + "\"";
    return -1;
  }
  return std::chrono::duration<double>(answers.done - answers.entered).count();
}

TWindow* SkeinClient::window() const { return d_ ? d_->window : nullptr; }
