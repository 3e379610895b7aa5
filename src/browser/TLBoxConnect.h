#pragma once
// The browser window: an MDI child that fetches one Gopher item while it is being created and
// shows it as a menu list, as a text document or CSO answer, or as a notice when the fetch
// failed or found nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "documents/DocumentWindow.h"
#include "net/MenuEntry.h"

#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowsObject.h"

class ReplyReader;
class TFileEd;
class TListBox;
class TStatic;
class WordList;

class TLBoxConnect : public TWindow, public DocumentWindow {
 public:
  // Control ids and geometry of the children, in the window's client coordinates.
  static constexpr int ListBoxId = 150;
  static constexpr int FileBoxId = 152;
  static constexpr int StaticId = -1;

  // Picks the child controls by the pending item type ITEMFLAG; the fetch runs in SetupWindow.
  TLBoxConnect(TWindowsObject* AParent, const std::string& ATitle);
  ~TLBoxConnect() override;

  // Creates the controls' windows and performs the whole fetch of the pending request.
  void SetupWindow() override;
  // Lowers the counter of this window's kind, grays the menu items it alone kept enabled,
  // then closes the window.
  void CloseWindow() override;

  // A notification from the list box: a double-click opens the entry.
  void HandleListBox(int notifyCode);
  void WMSize() override;
  void WMClose() override;

  // The text view while the window shows a document or CSO answer; null otherwise.
  TFileEd* documentView() const override;
  // Whether the window shows a Gopher menu.
  bool showsMenu() const;
  // The entry selected in the menu: its display text and site record (empty when the entry
  // has none). Nothing when the window shows no menu or no entry is selected.
  std::optional<MenuEntry> selectedEntry() const;

  // The gopher:// address of the item shown (RFC 4266, with the search words of a search or
  // CSO answer); empty for a window opened without one.
  const std::string& address() const { return address_; }
  // Whether the selected menu entry is an item with an address (an information line is not).
  bool selectedEntryHasAddress() const;
  // Puts the selected entry's gopher:// address on the clipboard; nothing for an entry that
  // has none.
  void CopySelectedAddress() const;

  // What the window holds, for a look from outside; commands use the questions above.
  TListBox* menuList() const { return ListBox; }
  WordList* menuRecords() const { return ServerSites.get(); }
  TStatic* notice() const { return SubStatic; }
  signed char boxType() const { return BoxType; }

 private:
  // The controls belong to the window's child list; after the fetch only the one matching
  // BoxType exists, and the pointers to the others are null.
  TListBox* ListBox = nullptr;
  TFileEd* FileBox = nullptr;
  TStatic* SubStatic = nullptr;
  // The site records of the menu entries, in list order; menu windows only.
  std::unique_ptr<WordList> ServerSites;
  // '1' a menu, '0' a text document or CSO answer, '2' a notice only.
  signed char BoxType = 0;

  // Reads the reply into the content control; the result count of the fetch.
  int receive();
  // The reader of this window's kind of reply, filling its content control.
  std::unique_ptr<ReplyReader> makeReader();
  // The content control once the reply has been read: everything shown, a document at its
  // beginning, and the overflow file complete; or, for a fetch that the user or the
  // program's end cut short, the overflow file given up.
  void finishContent(bool cutShort);
  // A connection or send failure: the content control goes, the notice takes its place.
  void failFetch(std::string_view notice);
  void deleteContent();
  // Brings BoxType, the counters and the menu items up to date after the fetch.
  void account(int k);
  // Keys, the context menus and type-ahead of the content control.
  void addBrowsingCommands();
  // The context menu of the menu entry at index, which the right-click has selected.
  void showEntryMenu(int index);
  // Selects the first entry that is an item, so that Enter opens something.
  void selectFirstItem();

  std::string address_;

  // The item type this window was made for, read once from the pending request.
  signed char kind_ = 0;
  // The fetch is filling the window: it cannot be closed until the transfer ends.
  bool filling_ = false;
};
