// A transfer as a desktop user meets it, on Xvfb with openbox and real key presses: what has
// arrived is on the screen while the rest is still coming, the keyboard works meanwhile, and a
// command that would start a second transfer is refused where the user sees it.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QListView>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <string>
#include <vector>

#include "app/Transfer.h"
#include "documents/TFileEd.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "desktop/InProgram.h"

using namespace inprogram;

namespace {

std::string statusText() {
  return app().DESCSTATIC != nullptr ? app().DESCSTATIC->GetText() : std::string();
}

bool transferring() { return app().TRANSFERS > 0; }

}  // namespace

// A document whose server sends 300 lines and then nothing for as long as the test likes:
// the lines are in the window on the screen while the stream is open. Meanwhile Ctrl+F6 goes
// to the menu, Alt+W opens the Window menu and Escape closes it again without ending the
// transfer; Enter on another menu entry is refused with the busy word in the status line and
// never connects, neither then nor once the document is complete.
TEST(InSession, ADocumentShowsWhileItArrivesAndTheKeysWorkMeanwhile) {
  SKIP_OUTSIDE_SESSION();
  std::string first;
  for (int i = 1; i <= 300; ++i) first += "line " + std::to_string(i) + " of a slow document\r\n";
  ScriptedServer slow(ScriptedServer::Script(first + "the last line\r\n.\r\n").heldAt(first.size()));
  ScriptedServer other(ScriptedServer::Script("1Never\t/n\t127.0.0.1\t70\r\n.\r\n"));
  ASSERT_TRUE(slow.ok() && other.ok());
  ScriptedServer home(ScriptedServer::Script("0Slow text\t/slow\t127.0.0.1\t" + slow.portText() +
                                             "\r\n1Other\t/o\t127.0.0.1\t" + other.portText() +
                                             "\r\n.\r\n"));
  ASSERT_TRUE(home.ok());
  const RunFolders folders(settings(home, "newgopher=1\r\n"));
  ASSERT_TRUE(folders.ok());

  int stage = 0;
  std::vector<std::string> seen;
  int finalLines = -1;
  const int status = runProgram(folders, [&](TMainWindow* frame) {
    const auto windows = browserWindows(frame);
    TLBoxConnect* text = nullptr;
    for (TLBoxConnect* w : windows)
      if (w->Title.find("Slow text") != std::string::npos) text = w;
    switch (stage) {
      case 0:  // the home menu, idle: open its first row, the slow document
        if (!idle() || windows.size() != 1 || home.connections() != 1) return;
        keys({"Return"});
        stage = 1;
        break;
      case 1: {  // the first lines on the screen while the server still holds the rest
        if (text == nullptr || !transferring() || text->documentView() == nullptr) return;
        TFileEd* view = text->documentView();
        auto* area = qobject_cast<QAbstractScrollArea*>(view->HWindow());
        if (view->GetNumLines() < 300 || area == nullptr || !area->isVisible() ||
            area->verticalScrollBar()->maximum() == 0)
          return;
        if (text->subWindow() != nullptr && text->subWindow()->isVisible())
          seen.push_back("lines shown while arriving");
        keys({"ctrl+F6"});
        stage = 2;
        break;
      }
      case 2:  // the menu in front, the transfer still under way
        if (frame->ActiveChild() == text || frame->ActiveChild() == nullptr) return;
        if (transferring()) seen.push_back("menu in front during the transfer");
        keys({"Down", "Return"});  // open "Other": a second request
        stage = 3;
        break;
      case 3:
        if (statusText() != transfertext::BusyText) return;
        if (browserWindows(frame).size() == 2 && other.connections() == 0)
          seen.push_back("second request refused visibly");
        keys({"alt+w"});
        stage = 4;
        break;
      case 4:
        if (QApplication::activePopupWidget() == nullptr) return;
        seen.push_back("window menu open during the transfer");
        keys({"Escape"});
        stage = 5;
        break;
      case 5:
        if (QApplication::activePopupWidget() != nullptr) return;
        if (transferring()) seen.push_back("escape closed the menu, not the transfer");
        slow.release();
        stage = 6;
        break;
      case 6:
        if (transferring() || !idle() || text == nullptr) return;
        finalLines = text->documentView() != nullptr ? text->documentView()->GetNumLines() : -1;
        stage = 7;
        // Anything refused has had its chance to run by now, had it been kept for later.
        break;
      case 7:
        frame->Command(cmd::Exit);
        stage = 8;
        break;
      default:
        break;
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "lines shown while arriving", "menu in front during the transfer",
                      "second request refused visibly", "window menu open during the transfer",
                      "escape closed the menu, not the transfer"}));
  EXPECT_EQ(finalLines, 302);  // 300, the last line, and the empty line after its line end
  EXPECT_EQ(slow.connections(), 1u);
  EXPECT_EQ(other.connections(), 0u);
}

// The home menu fills on the screen from a server that holds its last entries back. Closing
// its window (Ctrl+F4) and New Gopher are refused meanwhile, with the busy word and without a
// second connection; File > Exit ends the transfer and the program.
TEST(InSession, AMenuFillsOnTheScreenAndExitDuringItEndsTheProgram) {
  SKIP_OUTSIDE_SESSION();
  std::string first;
  for (int i = 1; i <= 100; ++i) first += "0Entry " + std::to_string(i) + "\t/e\t127.0.0.1\t70\r\n";
  ScriptedServer home(ScriptedServer::Script(first + "0Last\t/l\t127.0.0.1\t70\r\n.\r\n").heldAt(first.size()));
  ASSERT_TRUE(home.ok());
  const RunFolders folders(settings(home, "newgopher=1\r\n"));
  ASSERT_TRUE(folders.ok());

  int stage = 0;
  std::vector<std::string> seen;
  const int status = runProgram(folders, [&](TMainWindow* frame) {
    const auto windows = browserWindows(frame);
    switch (stage) {
      case 0: {  // the entries that arrived, on the screen
        if (windows.size() != 1 || !transferring() || windows[0]->menuList() == nullptr) return;
        auto* view = qobject_cast<QListView*>(windows[0]->menuList()->HWindow());
        if (view == nullptr || !view->isVisible() || view->model()->rowCount() < 100) return;
        seen.push_back("entries shown while arriving");
        keys({"ctrl+F4"});
        stage = 1;
        break;
      }
      case 1:
        if (statusText() != transfertext::BusyText) return;
        if (windows.size() == 1 && transferring()) seen.push_back("close refused visibly");
        // The busy word is shown anew for the next refusal.
        app().DESCSTATIC->SetText("");
        keys({"alt+f", "n"});
        stage = 2;
        break;
      case 2:
        if (statusText() != transfertext::BusyText) return;
        if (windows.size() == 1 && home.connections() == 1) seen.push_back("New Gopher refused visibly");
        keys({"alt+f", "e"});
        stage = 3;
        break;
      default:
        break;
    }
  }, 20000);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"entries shown while arriving", "close refused visibly",
                                            "New Gopher refused visibly"}));
  EXPECT_EQ(stage, 3);
  EXPECT_EQ(home.connections(), 1u);
  EXPECT_TRUE(home.closedByClient()) << "Exit left the transfer open";
}
