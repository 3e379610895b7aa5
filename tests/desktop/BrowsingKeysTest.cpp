// Browsing from the keyboard and the mouse as a desktop user does it: Xvfb with openbox, real X
// input sent with xdotool, the program in this process with its state read through its own
// windows. These InSession tests run on the display that DesktopSession (StartAndEndTest.cpp)
// starts, and skip themselves anywhere else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/Commands.h"
#include "app/TMainWindow.h"
#include "browser/TLBoxConnect.h"
#include "desktop/InProgram.h"
#include "documents/TFileEd.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

using namespace inprogram;

namespace {

// Real pointer moves and clicks, and typing, through the X server: they reach whatever window
// lies under the pointer, or has the X focus.
void xdotool(const QStringList& args) { QProcess::execute("xdotool", args); }
void typeText(const QString& text) { xdotool({"type", "--clearmodifiers", text}); }

// Where row of the window's menu list lies on the screen.
QPoint rowOnScreen(TLBoxConnect* w, int row) {
  auto* view = qobject_cast<QListView*>(w->menuList()->HWindow());
  const QRect r = view->visualRect(view->model()->index(row, 0));
  return view->viewport()->mapToGlobal(r.center());
}

void clickAt(const QPoint& at, int button) {
  xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
           QString::number(button)});
}

int listPixels(TLBoxConnect* w) { return w->menuList()->HWindow()->font().pixelSize(); }

std::string clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

// The texts of the open context menu's items, each followed by '-' when grayed.
std::vector<std::string> popupItems() {
  std::vector<std::string> out;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) return out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out.push_back(a->text().remove('&').toStdString() + (a->isEnabled() ? "" : "-"));
  return out;
}

// A window of another program's kind, in this process: pressing the mouse on it and moving
// starts a drag of one gopher:// link as a URI list, as a web browser drags a link.
class LinkSource : public QWidget {
 public:
  explicit LinkSource(std::string link) : link_(std::move(link)) {
    setWindowTitle(QStringLiteral("link source"));
    setGeometry(800, 100, 200, 120);
  }
  bool dragged = false;

 protected:
  void mousePressEvent(QMouseEvent*) override { pressed_ = true; }
  void mouseMoveEvent(QMouseEvent*) override {
    if (!pressed_ || dragged) return;
    dragged = true;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(link_ + "\r\n"));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::LinkAction);
  }

 private:
  std::string link_;
  bool pressed_ = false;
};

}  // namespace

// Every browsing key and the entry menu, pressed and clicked as a user does, on a home menu
// whose first rows are information lines: Enter on the fresh menu opens its first item, Enter
// on an information line connects nowhere, Alt+Left and Backspace go back, Ctrl+C copies an
// entry's address, Alt+Up opens the parent menu, Ctrl+R the same item in its window's place,
// Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl with the wheel zoom, a letter finds the next entry
// whose name begins with it, Ctrl+L opens a typed address, a right-click on an
// entry offers Open, Copy Address and a grayed Set Bookmark, and one on a document ends with
// Copy Address.
TEST(InSession, BrowsingKeysAndTheEntryMenuDoWhatTheySay) {
  SKIP_OUTSIDE_SESSION();
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  ScriptedServer placeholder(ScriptedServer::Script("never asked"));
  ASSERT_TRUE(placeholder.ok());
  const std::string p = hole.portText();
  const std::string holeBase = "gopher://127.0.0.1:" + p;
  const std::string info = "\tfake\t127.0.0.1\t" + placeholder.portText() + "\r\n";
  ScriptedServer home(ScriptedServer::Script("iWelcome" + info + "i" + info + "0About this gopherhole\t/about.txt\t127.0.0.1\t" +
                                             p + "\r\n1A directory\t/dir/\t127.0.0.1\t" + p + "\r\n.\r\n"));
  ASSERT_TRUE(home.ok());

  int stage = 0;
  std::vector<std::string> seen;
  std::string status;
  int zoomed = 0;
  int settled = 0;
  TLBoxConnect* dir = nullptr;
  TLBoxConnect* top = nullptr;
  auto next = [&](const std::string& what) {
    seen.push_back(what);
    ++stage;
  };
  const modal::AnsweredByTheTest keysAnswer;  // the address dialog gets real keys
  const RunFolders folders(settings(home, "newgopher=1\r\n"));
  ASSERT_TRUE(folders.ok());
  const int exit = runProgram(folders, [&](TMainWindow* frame) {
    const auto windows = browserWindows(frame);
    auto* active = dynamic_cast<TLBoxConnect*>(frame->ActiveChild());
    switch (stage) {
      case 0:  // the fresh home menu: its first item is selected, and Enter opens it
        if (!idleWithNothingOpen() || windows.size() != 1 || windows[0]->menuList() == nullptr) return;
        seen.push_back("selected " + std::to_string(windows[0]->menuList()->GetSelIndex()));
        QGuiApplication::clipboard()->setText("before");
        status = app().DESCSTATIC->GetText();
        keys({"Return"});
        next("Return");
        break;
      case 1:
        if (!idleWithNothingOpen() || windows.size() != 2 || active == nullptr || active->boxType() != '0') return;
        seen.push_back("opened" + active->Title);
        keys({"alt+Left"});
        next("alt+Left");
        break;
      case 2:  // back on the home menu: Enter on an information line
        if (!idleWithNothingOpen() || windows.size() != 1 || active != windows[0]) return;
        keys({"Home", "Return", "ctrl+c"});
        next("Home Return ctrl+c");
        break;
      case 3:
        // Home has moved the selection; what Return and Ctrl+C would do has had time to show.
        if (!idleWithNothingOpen() || windows.empty() || windows[0]->menuList()->GetSelIndex() != 0 || ++settled < 15) return;
        seen.push_back("windows " + std::to_string(windows.size()) + ", placeholder asked " +
                       std::to_string(placeholder.connections()) + ", status " +
                       (app().DESCSTATIC->GetText() == status ? "unchanged" : "changed") + ", clipboard " + clipboard());
        keys({"Down", "Down", "Down", "ctrl+c"});
        next("Down Down Down ctrl+c");
        break;
      case 4:
        if (!idleWithNothingOpen() || clipboard() == "before") return;
        seen.push_back("clipboard " + clipboard());
        keys({"Return"});
        next("Return");
        break;
      case 5:  // the folder, then up from it
        if (!idleWithNothingOpen() || windows.size() != 2 || active == nullptr || active->boxType() != '1') return;
        dir = active;
        keys({"alt+Up"});
        next("alt+Up");
        break;
      case 6:
        if (!idleWithNothingOpen() || windows.size() != 3 || active == nullptr || active == dir) return;
        seen.push_back("up to " + active->address() + " titled " + active->Title);
        top = active;
        keys({"ctrl+r"});
        next("ctrl+r");
        break;
      case 7: {
        if (!idleWithNothingOpen()) return;
        const bool replaced = windows.size() == 3 && active != nullptr && active != dir && active != top &&
                              frame->OpenedFrom(active) == dir;
        if (!replaced) return;
        seen.push_back("again " + active->address());
        keys({"BackSpace"});
        next("BackSpace");
        break;
      }
      case 8:
        if (!idleWithNothingOpen() || windows.size() != 2 || active != dir) return;
        zoomed = listPixels(dir);
        keys({"ctrl+plus"});
        next("ctrl+plus");
        break;
      case 9:
        if (!idleWithNothingOpen() || listPixels(dir) <= zoomed) return;
        keys({"ctrl+minus", "ctrl+minus"});
        next("ctrl+minus ctrl+minus");
        break;
      case 10:
        if (!idleWithNothingOpen() || listPixels(dir) >= zoomed) return;
        keys({"ctrl+0"});
        next("ctrl+0");
        break;
      case 11:
        if (!idleWithNothingOpen() || listPixels(dir) != zoomed) return;
        keys({"n"});
        next("n");
        break;
      case 12: {  // the letter found the note; Ctrl with the wheel zooms as Ctrl+plus does
        std::string entry;
        if (!idleWithNothingOpen() || dir->menuList()->GetSelString(entry, 80) < 0 || entry.find("note") == std::string::npos) return;
        // The server lists the file's date and size after its name.
        seen.push_back("found " + entry.substr(0, entry.find("note") + 4));
        const QPoint at = rowOnScreen(dir, 0);
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "keydown", "ctrl", "click",
                 "4", "keyup", "ctrl"});
        next("ctrl+wheel");
        break;
      }
      case 13:
        if (!idleWithNothingOpen() || listPixels(dir) <= zoomed) return;
        keys({"ctrl+0"});
        next("ctrl+0");
        break;
      case 14:
        if (!idleWithNothingOpen() || listPixels(dir) != zoomed) return;
        keys({"ctrl+l"});
        next("ctrl+l");
        break;
      case 15: {  // the address dialog, proposing the folder's address
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isActiveWindow()) return;
        seen.push_back("dialog " + dialog->windowTitle().toStdString());
        typeText(QString::fromStdString("127.0.0.1:" + p + "/0/about.txt"));
        keys({"Return"});
        next("typed");
        break;
      }
      case 16:
        if (!idleWithNothingOpen() || windows.size() != 3 || active == nullptr || active->boxType() != '0') return;
        seen.push_back("opened " + active->address());
        frame->ActivateChild(windows[0]);
        next("home in front");
        break;
      case 17:  // a right-click on the folder's row
        if (!idleWithNothingOpen() || frame->ActiveChild() != windows[0]) return;
        clickAt(rowOnScreen(windows[0], 3), 3);
        next("right-click");
        break;
      case 18: {
        const std::vector<std::string> items = popupItems();
        if (items.empty()) return;
        std::string shown = "menu";
        for (const std::string& item : items) shown += " [" + item + "]";
        seen.push_back(shown + " on row " + std::to_string(windows[0]->menuList()->GetSelIndex()));
        QGuiApplication::clipboard()->setText("before");
        keys({"a"});  // Copy &Address
        next("a");
        break;
      }
      case 19:
        if (!idleWithNothingOpen() || clipboard() == "before") return;
        seen.push_back("clipboard " + clipboard());
        clickAt(rowOnScreen(windows[0], 1), 3);
        next("right-click on an information line");
        break;
      case 20: {
        const std::vector<std::string> items = popupItems();
        if (items.empty()) return;
        seen.push_back(std::string("Copy Address ") + (items.size() > 1 && items[1].back() == '-' ? "grayed" : "enabled"));
        keys({"Escape"});
        next("Escape");
        break;
      }
      case 21:
        if (!idleWithNothingOpen()) return;
        clickAt(rowOnScreen(windows[0], 2), 3);
        next("right-click on the document's row");
        break;
      case 22:
        if (popupItems().empty()) return;
        keys({"o"});  // &Open
        next("o");
        break;
      case 23: {
        if (!idleWithNothingOpen() || windows.size() != 4 || active != windows.back()) return;
        seen.push_back("opened from the menu " + windows.back()->address());
        QGuiApplication::clipboard()->setText("before");
        QWidget* view = windows.back()->documentView()->HWindow();
        clickAt(view->mapToGlobal(view->rect().center()), 3);
        next("right-click on the document");
        break;
      }
      case 24: {
        const std::vector<std::string> items = popupItems();
        if (items.empty()) return;
        seen.push_back("last item " + items.back());
        keys({"a"});  // Copy &Address
        next("a");
        break;
      }
      case 25:
        if (!idleWithNothingOpen() || clipboard() == "before") return;
        seen.push_back("clipboard " + clipboard());
        frame->Command(cmd::Exit);
        next("exit");
        break;
      default:
        break;
    }
  }, 40000);
  EXPECT_EQ(exit, 0);
  const std::vector<std::string> expected = {
      "selected 2",
      "Return",
      "opened About this gopherhole",
      "alt+Left",
      "Home Return ctrl+c",
      "windows 1, placeholder asked 0, status unchanged, clipboard before",
      "Down Down Down ctrl+c",
      "clipboard " + holeBase + "/1/dir/",
      "Return",
      "alt+Up",
      "up to " + holeBase + "/ titled 127.0.0.1",
      "ctrl+r",
      "again " + holeBase + "/",
      "BackSpace",
      "ctrl+plus",
      "ctrl+minus ctrl+minus",
      "ctrl+0",
      "n",
      "found [F] note",
      "ctrl+wheel",
      "ctrl+0",
      "ctrl+l",
      "dialog Open Address",
      "typed",
      "opened " + holeBase + "/0/about.txt",
      "home in front",
      "right-click",
      "menu [Open] [Copy Address] [Set Bookmark-] on row 3",
      "a",
      "clipboard " + holeBase + "/1/dir/",
      "right-click on an information line",
      "Copy Address grayed",
      "Escape",
      "right-click on the document's row",
      "o",
      "opened from the menu " + holeBase + "/0/about.txt",
      "right-click on the document",
      "last item Copy Address",
      "a",
      "clipboard " + holeBase + "/0/about.txt",
      "exit",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(placeholder.connections(), 0u);
}

// A gopher:// link dragged from another window and dropped onto the frame opens there.
TEST(InSession, ALinkDroppedOntoTheFrameOpens) {
  SKIP_OUTSIDE_SESSION();
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  const std::string link = "gopher://127.0.0.1:" + hole.portText() + "/0/about.txt";
  std::unique_ptr<LinkSource> source;
  int stage = 0;
  std::string opened;
  QElapsedTimer dragClock;
  bool dragEnded = false;
  const RunFolders folders(settings(hole.portText(), "newgopher=1\r\n"));
  ASSERT_TRUE(folders.ok());
  const int exit = runProgram(folders, [&](TMainWindow* frame) {
    const auto windows = browserWindows(frame);
    switch (stage) {
      case 0:
        if (!idleWithNothingOpen() || windows.size() != 1) return;
        source = std::make_unique<LinkSource>(link);
        source->show();
        ++stage;
        break;
      case 1: {
        if (!source->isVisible() || source->windowHandle() == nullptr || !source->windowHandle()->isExposed()) return;
        const QPoint from = source->mapToGlobal(source->rect().center());
        const QPoint to = frame->mdiArea()->viewport()->mapToGlobal(QPoint(60, 60));
        auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        // The pointer travels while the program runs: the drag follows it from its own loop.
        QProcess::startDetached("xdotool", QStringList{"mousemove", "--sync"} + at(from) +
                                               QStringList{"mousedown", "1", "sleep", "0.3", "mousemove"} +
                                               at(from + QPoint(-30, 0)) + QStringList{"sleep", "0.3", "mousemove"} +
                                               at(to) + QStringList{"sleep", "0.5", "mousemove"} + at(to + QPoint(5, 5)) +
                                               QStringList{"sleep", "0.5", "mouseup", "1"});
        dragClock.start();
        ++stage;
        break;
      }
      case 2:
        // A drag that never ends (its release lost) is ended here, so the run still ends.
        if (dragClock.elapsed() > 10000 && !dragEnded) {
          dragEnded = true;
          xdotool({"key", "Escape", "mouseup", "1"});
        }
        if (!idleWithNothingOpen() || windows.size() != 2) return;
        opened = windows.back()->address() + " " + std::string(1, static_cast<char>(windows.back()->boxType()));
        frame->Command(cmd::Exit);
        ++stage;
        break;
      default:
        break;
    }
  }, 30000);
  EXPECT_EQ(exit, 0);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->dragged) << "the drag never started";
  EXPECT_EQ(opened, link + " 0");
}

// A signal while a context menu is open (of a menu entry, of a document) ends the program as
// Exit does, with the menu and the window it belongs to going away cleanly.
TEST(InSession, ASignalWhileAContextMenuIsOpenEndsTheProgramCleanly) {
  SKIP_OUTSIDE_SESSION();
  Gophernicus hole;
  ASSERT_TRUE(hole.start()) << hole.error();
  for (const bool onDocument : {false, true}) {
    SCOPED_TRACE(onDocument ? "a document's menu" : "a menu entry's menu");
    int stage = 0;
    bool signalled = false;
    const RunFolders folders(settings(hole.portText(), "newgopher=1\r\n"));
    ASSERT_TRUE(folders.ok());
    const int exit = runProgram(folders, [&](TMainWindow* frame) {
      const auto windows = browserWindows(frame);
      switch (stage) {
        case 0:
          if (!idleWithNothingOpen() || windows.size() != 1) return;
          if (onDocument) {
            frame->OpenSite("0\t/about.txt\t127.0.0.1\t" + hole.portText(), " About");
          }
          ++stage;
          break;
        case 1: {
          if (!idleWithNothingOpen() || windows.size() != (onDocument ? 2u : 1u)) return;
          TLBoxConnect* w = windows.back();
          QWidget* target = onDocument ? w->documentView()->HWindow() : nullptr;
          clickAt(target != nullptr ? target->mapToGlobal(target->rect().center()) : rowOnScreen(w, 2), 3);
          ++stage;
          break;
        }
        case 2:
          if (popupItems().empty()) return;
          signalled = true;
          ::kill(::getpid(), SIGTERM);
          ++stage;
          break;
        default:
          break;
      }
    }, 20000);
    EXPECT_TRUE(signalled);
    EXPECT_EQ(exit, 0);
  }
}
