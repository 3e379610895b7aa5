// The frame's bookmark commands: open the bookmark window, add the entry selected in the
// active menu window, remove the bookmark selected in the bookmark window.

#include <algorithm>
#include <optional>
#include <string>

#include "actions/ActionDialogs.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/TMainWindow.h"
#include "app/word/WordList.h"
#include "bookmarks/BookmarkStore.h"
#include "bookmarks/TBookMark.h"
#include "browser/TLBoxConnect.h"
#include "net/MenuEntry.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr char SelectForBookmark[] = "Please select a item for bookmark!";
constexpr char SelectInBookmarks[] = "Please select a item from bookmark window!";
constexpr char BookmarksFull[] =
    "The bookmark buffer is full, Please delete some items from bookmark list!";

}  // namespace

TWindow* TMainWindow::CreateBookmarkWindow() {
  auto* window = makeChild<TBookMark>(
      "Bookmarks", [this](TListBox* list, WordList* sites) { ProcessList(list, sites); });
  BookMark = window;
  if (makeWindow(window) == nullptr) {
    // The platform discarded the window: nothing is open that Exit could close.
    BookMark = nullptr;
    app().SHOWBOOK = 0;
    return nullptr;
  }
  return window;
}

TBookMark* TMainWindow::bookmarkWindow() const {
  if (app().SHOWBOOK == 0 || BookMark == nullptr) return nullptr;
  // Only a child that is still there is followed: a closed window leaves the frame's
  // children at once, and BookMark then names nothing.
  for (TWindow* child : ChildWindows()) {
    auto* window = dynamic_cast<TBookMark*>(child);
    if (window != nullptr && window == BookMark && window->isOpen()) return window;
  }
  return nullptr;
}

void TMainWindow::CloseBookmarkWindow() {
  if (TBookMark* window = bookmarkWindow()) window->CloseWindow();
}

void TMainWindow::QBSetBook() {
  if (bookmarkWindow() == nullptr) return;
  auto* menuWindow = dynamic_cast<TLBoxConnect*>(ActiveChild());
  if (menuWindow == nullptr || !menuWindow->showsMenu()) return;

  // Copied, since the name dialog's modal loop may close the menu window and its records
  // with it.
  const std::optional<MenuEntry> entry = menuWindow->selectedEntry();
  if (!entry) {
    MessageBox(this, SelectForBookmark, "", MB_OK);
    return;
  }
  // Found before anything is added: an entry without a record would shift every later
  // bookmark onto the wrong site.
  if (entry->record.empty()) return;
  const std::string& TheStr = entry->display;

  const std::string tag = TheStr.substr(0, std::min(TheStr.size(), bookmarks::TagLen));
  const std::string proposed = TheStr.size() > bookmarks::TagLen ? TheStr.substr(bookmarks::TagLen) : "";
  std::string name = proposed;
  if (askForText(*this, "Set Bookmark", "Save a bookmark for this document set as :", name,
                 static_cast<int>(bookmarks::NameMax)) != IDOK)
    return;
  // A bookmark without a name could not be written back and would vanish when the window
  // closes.
  if (name.empty()) name = proposed;

  // The dialog ran a modal loop: the bookmark window may have closed meanwhile.
  TBookMark* window = bookmarkWindow();
  if (window == nullptr) return;
  if (!window->addBookmark(tag + name, entry->record)) MessageBox(this, BookmarksFull, msgtext::Sorry, MB_OK);
}

void TMainWindow::QBDeleBook() {
  TBookMark* window = bookmarkWindow();
  if (window == nullptr) return;
  const int index = window->selectedBookmark();
  if (index < 0) {
    MessageBox(this, SelectInBookmarks, "", MB_OK);
    return;
  }
  window->removeBookmark(index);
}
