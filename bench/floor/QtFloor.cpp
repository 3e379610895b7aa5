// The least a Qt Widgets program does before its first list entry is on the screen: the
// application object, one main window holding a list of one entry, its first paint. The
// start-up benchmark times it beside Skein and lynx, as the floor that no program built on
// Qt Widgets goes below on the machine at hand. It reports on the descriptor named by
// SKEIN_READY_FD, as Skein does.
//
// Two earlier stages show where that time goes: with --loaded it reports as soon as main
// runs (the program and Qt's libraries loaded and linked), with --application once the
// application object is made (the platform plug-in connected to the display).

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void tellReady() {
  const char* fdText = std::getenv("SKEIN_READY_FD");
  if (fdText == nullptr) return;
  const int fd = std::atoi(fdText);
  if (fd < 3) return;
  const std::string line = "1\n";
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

class OneEntryList : public QListWidget {
 protected:
  void paintEvent(QPaintEvent* e) override {
    QListWidget::paintEvent(e);
    if (told_) return;
    told_ = true;
    QTimer::singleShot(0, this, tellReady);
  }

 private:
  bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string stage = argc > 1 ? argv[1] : "";
  if (stage == "--loaded") {
    tellReady();
    return 0;
  }
  QApplication application(argc, argv);
  if (stage == "--application") {
    tellReady();
    return 0;
  }
  QMainWindow window;
  auto* list = new OneEntryList;  // owned by the window
  list->addItem(QStringLiteral("Only entry"));
  window.setCentralWidget(list);
  window.resize(640, 480);
  window.show();
  return application.exec();
}
