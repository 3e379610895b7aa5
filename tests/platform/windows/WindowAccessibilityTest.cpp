// What assistive technologies see: the window layer is built from standard widgets, so Qt's
// accessibility tree (AT-SPI on the desktop) names the windows, the list entries, the document
// text and the menu items with their enabled state.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <map>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/Application.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

class Child : public TWindow {
 public:
  Child(TWindowsObject* parent, const std::string& title) : TWindow(parent, title) {
    Attr.W = 400;
    Attr.H = 300;
  }
};

std::string nameOf(QAccessibleInterface* i) {
  return i != nullptr ? i->text(QAccessible::Name).toStdString() : std::string("<none>");
}

// Every menu item's accessible name with whether it is disabled, from the frame's menu bar.
std::map<std::string, bool> menuItems(TMDIFrame& frame) {
  std::map<std::string, bool> items;
  auto* window = qobject_cast<QMainWindow*>(frame.HWindow());
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->menuBar());
  for (int p = 0; bar != nullptr && p < bar->childCount(); ++p) {
    QAccessibleInterface* popup = bar->child(p);
    for (int m = 0; m < popup->childCount(); ++m) {
      QAccessibleInterface* menu = popup->child(m);
      for (int k = 0; k < menu->childCount(); ++k) {
        QAccessibleInterface* item = menu->child(k);
        if (item->role() == QAccessible::Separator) continue;
        items[nameOf(item)] = item->state().disabled;
      }
    }
  }
  return items;
}

class WindowAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    ASSERT_TRUE(frame.Create());
    frame.HWindow()->show();
  }
  TMDIFrame frame{"Skein for Windows", "GOPHERMENU"};
};

TEST_F(WindowAccessibilityTest, WindowTitlesAndListEntriesAreNamedAsShown) {
  auto* menu = frame.makeChild<Child>("Caf\xE9 menu");  // a Latin-1 title from a server
  auto* list = menu->makeChild<TListBox>(150, 0, 0, 300, 200);
  list->AddString("[D] Caf\xC3\xA9");
  list->AddString("[F] caf\xE9");
  list->AddString("[T] third");
  auto* notice = menu->makeChild<TStatic>(-1, "", 110, 110, 300, 100, 100);
  ASSERT_NE(makeWindow(menu), nullptr);
  notice->SetText("Connection failed\r\nto host");

  EXPECT_EQ(nameOf(QAccessible::queryAccessibleInterface(frame.HWindow())), "Skein for Windows");
  EXPECT_EQ(nameOf(QAccessible::queryAccessibleInterface(menu->subWindow())), "Caf\xC3\xA9 menu");

  QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(list->HWindow());
  ASSERT_NE(entries, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < entries->childCount(); ++i) names.push_back(nameOf(entries->child(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"[D] Caf\xC3\xA9", "[F] caf\xC3\xA9", "[T] third"}));

  EXPECT_EQ(nameOf(QAccessible::queryAccessibleInterface(notice->HWindow())),
            "Connection failed\nto host");
}

TEST_F(WindowAccessibilityTest, DocumentTextIsReadable) {
  auto* doc = frame.makeChild<Child>("document");
  auto* view = doc->makeChild<TEdit>(152, "", 0, 0, 380, 280, 0, true);
  ASSERT_NE(makeWindow(doc), nullptr);
  view->Insert("caf\xE9 au lait");
  view->Insert("\r\n");
  view->Insert("second line");
  view->Flush();  // the fetch hands its text to the widget when it ends
  QAccessibleInterface* text = QAccessible::queryAccessibleInterface(view->HWindow());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->textInterface(), nullptr);
  EXPECT_EQ(text->textInterface()->text(0, text->textInterface()->characterCount()).toStdString(),
            "caf\xC3\xA9 au lait\nsecond line");
  EXPECT_FALSE(text->state().readOnly) << "the document can be edited";
}

TEST_F(WindowAccessibilityTest, MenuItemsAreNamedWithTheirEnabledState) {
  std::map<std::string, bool> items = menuItems(frame);
  const std::map<std::string, bool> expected = {
      {"New Gopher", false},      {"Save as", true},      {"About", false},
      {"Print", true},            {"Exit", false},        {"Cut", true},
      {"Copy", true},             {"Paste", true},        {"Find", true},
      {"Find Next      F3", true}, {"Open Bookmarks", false}, {"Set Bookmark", true},
      {"Delete Bookmark", true},  {"Tile", false},        {"Cascade", false},
      {"Configuration", false},
  };
  EXPECT_EQ(items, expected);

  frame.GetMenu()->EnableMenuItem(126, MF_ENABLED);
  frame.GetMenu()->EnableMenuItem(260, MF_GRAYED);
  items = menuItems(frame);
  EXPECT_FALSE(items["Find Next      F3"]);
  EXPECT_TRUE(items["New Gopher"]);
}

}  // namespace
