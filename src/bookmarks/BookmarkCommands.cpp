// The frame's bookmark commands: open the bookmark window, add the entry selected in the
// active menu window, remove the bookmark selected in the bookmark window.

#include <algorithm>
#include <string>

#include "actions/ActionDialogs.h"
#include "app/AppState.h"
#include "app/MessageTexts.h"
#include "app/TMainWindow.h"
#include "app/word/WordList.h"
#include "bookmarks/BookmarkStore.h"
#include "bookmarks/TBookMark.h"
#include "browser/TLBoxConnect.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr int EntryTextMax = 80;  // an entry text is read into 80 characters
constexpr char SelectForBookmark[] = "Please select a item for bookmark!";
constexpr char SelectInBookmarks[] = "Please select a item from bookmark window!";
constexpr char BookmarksFull[] =
    "The bookmark buffer is full, Please delete some items from bookmark list!";

}  // namespace

TWindow* TMainWindow::CreateBookmarkWindow() {
  auto* window = makeChild<TBookMark>("Bookmarks");
  BookMark = window;
  if (makeWindow(window) == nullptr) {
    // The platform discarded the window: nothing is open that Exit could close.
    BookMark = nullptr;
    app().SHOWBOOK = 0;
    return nullptr;
  }
  return window;
}

void TMainWindow::CloseBookmarkWindow() {
  if (BookMark != nullptr) BookMark->CloseWindow();
}

void TMainWindow::QBSetBook() {
  AppState& s = app();
  if (s.SHOWBOOK == 0 || BookMark == nullptr || BookMark->BookSites == nullptr) return;
  auto* menuWindow = dynamic_cast<TLBoxConnect*>(ActiveChild());
  if (menuWindow == nullptr || menuWindow->BoxType != '1' || menuWindow->ListBox == nullptr ||
      menuWindow->ServerSites == nullptr)
    return;

  std::string TheStr;
  if (menuWindow->ListBox->GetSelString(TheStr, EntryTextMax) < 0) {
    MessageBox(this, SelectForBookmark, "", MB_OK);
    return;
  }
  // Found before anything is added: an entry without a record would shift every later
  // bookmark onto the wrong site. Copied, since the name dialog's modal loop may close the
  // menu window and its records with it.
  const char* found = menuWindow->ServerSites->RecordAt(menuWindow->ListBox->GetSelIndex());
  if (found == nullptr) return;
  const std::string record = found;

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
  if (s.SHOWBOOK == 0 || BookMark == nullptr || BookMark->BookSites == nullptr) return;
  if (BookMark->IsFull() || BookMark->BookList->AddString(tag + name) < 0) {
    MessageBox(this, BookmarksFull, msgtext::Sorry, MB_OK);
    return;
  }
  BookMark->BookSites->Add(record.c_str(), static_cast<int>(limits::SiteRecordMax));
}

void TMainWindow::QBDeleBook() {
  if (app().SHOWBOOK == 0 || BookMark == nullptr || BookMark->BookSites == nullptr) return;
  const int index = BookMark->BookList->GetSelIndex();
  if (index < 0) {
    MessageBox(this, SelectInBookmarks, "", MB_OK);
    return;
  }
  if (BookMark->BookList->DeleteString(index) < 0) return;
  if (const char* record = BookMark->BookSites->RecordAt(index)) BookMark->BookSites->Delete(record);
}
