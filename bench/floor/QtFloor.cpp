// The least a Qt Widgets program does before its first list entry is on the screen: the
// application object, one main window holding a list of one entry, its first paint. The
// start-up benchmark times it beside Skein and lynx, as the floor that no program built on
// Qt Widgets goes below on the machine at hand. It reports on the descriptor named by
// SKEIN_READY_FD, as Skein does.

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QTimer>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class OneEntryList : public QListWidget {
 protected:
  void paintEvent(QPaintEvent* e) override {
    QListWidget::paintEvent(e);
    if (told_) return;
    told_ = true;
    QTimer::singleShot(0, this, [] {
      const char* fdText = std::getenv("SKEIN_READY_FD");
      if (fdText == nullptr) return;
      const int fd = std::atoi(fdText);
      if (fd < 3) return;
      const std::string line = "1\n";
      [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
      ::close(fd);
    });
  }

 private:
  bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  auto* list = new OneEntryList;  // owned by the window
  list->addItem(QStringLiteral("Only entry"));
  window.setCentralWidget(list);
  window.resize(640, 480);
  window.show();
  return application.exec();
}
