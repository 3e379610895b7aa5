#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "support/Modal.h"

namespace {
// The program enters its working directory at start, at Exit and before its file dialogs, and
// tests give it temporary ones that go when the test ends. Every test starts where the run
// started, so none runs in a folder an earlier one removed, whatever the order.
class BackToStartFolder : public ::testing::EmptyTestEventListener {
 public:
  BackToStartFolder() : folder_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  bool ok() const { return folder_ >= 0; }
  void OnTestStart(const ::testing::TestInfo&) override { goBack(); }
  void OnTestEnd(const ::testing::TestInfo&) override { goBack(); }

 private:
  void goBack() const {
    if (::fchdir(folder_) != 0) ADD_FAILURE() << "cannot go back to the folder the run started in";
  }

  int folder_;
};
}  // namespace

// One QApplication for the whole test run, on the offscreen platform unless told otherwise.
// The configuration and working directories point into a fresh temporary directory, so no
// test ever reads or writes the settings of the user who runs them.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir sandbox(QDir::tempPath() + "/skein-test-XXXXXX");
  if (!sandbox.isValid()) return 2;
  QDir(sandbox.path()).mkpath("config");
  QDir(sandbox.path()).mkpath("tmp");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(sandbox.path() + "/config"));
  qputenv("TEMP", QFile::encodeName(sandbox.path() + "/tmp"));
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    QDir(sandbox.path()).mkpath("runtime");
    QFile::setPermissions(sandbox.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sandbox.path() + "/runtime"));
  }
  QApplication qapp(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // A message box no test answers would wait for the time-out: it fails the test at once.
  modal::failUnexpectedDialogs();
  auto* backToStart = new BackToStartFolder;  // the listener list owns it
  if (!backToStart->ok()) return 2;
  ::testing::UnitTest::GetInstance()->listeners().Append(backToStart);
  return RUN_ALL_TESTS();
}
