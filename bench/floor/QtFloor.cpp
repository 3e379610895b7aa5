// The least a Qt Widgets program does before its first list entry is on the screen: the
// application object, one main window holding a list of one entry, its first paint. The
// start-up benchmark times it beside Skein and lynx, as the floor that no program built on
// Qt Widgets goes below on the machine at hand. It reports on the descriptor named by
// SKEIN_READY_FD, as Skein does.
//
// With --mdi it is the bare frame of a multiple-document program instead: a main window with
// a menu bar of six menus, a status line, and one child window listing one entry; nothing is
// fetched. That is what Skein's own start-up is held against.
//
// Two earlier stages show where that time goes: with --loaded it reports as soon as main
// runs (the program and Qt's libraries loaded and linked), with --application once the
// application object is made (the platform plug-in connected to the display).

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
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

// Six menus of a few items each, as a document program has them.
void addMenus(QMenuBar* bar) {
  const char* const menus[][4] = {{"&File", "&New", "&Save as", "&Exit"},
                                  {"&Edit", "&Cut", "C&opy", "&Paste"},
                                  {"Sea&rch", "&Find", "Find &Next", nullptr},
                                  {"&Bookmarks", "&Open", "&Set", "&Delete"},
                                  {"&Window", "&Tile", "&Cascade", nullptr},
                                  {"&Setting", "&Configuration", nullptr, nullptr}};
  for (const auto& m : menus) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(m[0]));
    for (int i = 1; i < 4 && m[i] != nullptr; ++i) menu->addAction(QString::fromLatin1(m[i]));
  }
}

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
  auto* list = new OneEntryList;  // owned by the window, or by the child window holding it
  list->addItem(QStringLiteral("Only entry"));
  if (stage == "--mdi") {
    addMenus(window.menuBar());
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    QMdiSubWindow* child = area->addSubWindow(list);
    child->setWindowTitle(QStringLiteral("Home"));
    child->resize(400, 300);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    window.setWindowTitle(QStringLiteral("Frame"));
    window.resize(630, 470);
  } else {
    window.setCentralWidget(list);
    window.resize(640, 480);
  }
  window.show();
  return application.exec();
}
