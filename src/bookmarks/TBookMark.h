#pragma once
// The bookmark window: an MDI child listing the user's bookmarks, each as a type tag and a
// name. It loads them from the settings file when it is set up and writes them back when it
// closes; in between they live only in its list box and word list.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bookmarks/BookmarkStore.h"
#include "platform/controls/ListBox.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

class TListBox;
class WordList;

class TBookMark : public TWindow {
 public:
  static constexpr int BookListId = 140;

  // Opens the entry selected in a list, whose site records the word list holds in list order.
  using OpenEntry = std::function<void(TListBox*, WordList*)>;

  // A double-click on a bookmark hands the list and its records to open.
  TBookMark(TWindowsObject* AParent, const std::string& ATitle, OpenEntry open);
  // A window that goes away without its close (the frame torn down some other way) still
  // saves what it holds.
  ~TBookMark() override;

  // Loads the bookmarks and sets the bookmark items of the frame's menu.
  void SetupWindow() override;
  // Saves the bookmarks, restores the menu items, then closes the window.
  void CloseWindow() override;

  // A double-click opens the bookmark as the same entry of a menu would be opened.
  void HandleListBox(int notifyCode);
  void WMSize() override;
  void WMClose() override;

  // Whether another bookmark would be more than one load reads back.
  bool IsFull() const;
  // Whether the window still holds its bookmarks: from its making until its close.
  bool isOpen() const;
  // Appends a bookmark of that display text and site record; false when the list is full.
  bool addBookmark(const std::string& display, const std::string& record);
  // The position of the selected bookmark; -1 when none is selected.
  int selectedBookmark() const;
  // Removes the bookmark at index with its record; false when the list refused.
  bool removeBookmark(int index);

  // What the window holds, for a look from outside; commands use the ones above.
  TListBox* bookList() const { return BookList; }
  WordList* bookSites() const { return BookSites.get(); }

 private:
  void load();
  // False when the settings file could not be written.
  bool save();

  // The display texts, one per bookmark; a child of this window.
  TListBox* BookList = nullptr;
  // The site records, in the order of BookList; gone once the window has closed.
  std::unique_ptr<WordList> BookSites;
  OpenEntry open_;

  bool loaded_ = false;  // only a window that has read the file may write it
  bool closed_ = false;  // its own close ran
  bool saved_ = false;
  // Every section the load read, in number order: those shown and those the window cannot
  // show (a type without a tag, no name, refused by a full list). A save writes them back
  // as they were, in their places, less the ones deleted in the window.
  std::vector<bookmarks::Loaded::Item> stored_;
  // The number of the section each record in BookSites was loaded from; records that are
  // not here were set since. The word list keeps every text at its address while it lives.
  std::map<const char*, int> loadedFrom_;
};
