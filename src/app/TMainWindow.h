#pragma once
// The main frame: menu bar, status line and MDI client; the commands that are not about one
// document, the start-up actions and the creation of every child window.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Commands.h"
#include "app/FrameMenu.h"
#include "platform/controls/ListBox.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"

class TBookMark;
class TListBox;
class WordList;

class TMainWindow : public TMDIFrame {
 public:
  TMainWindow(const std::string& ATitle, const std::string& AMenu);
  ~TMainWindow() override;

  TWindow* CreateChild() override;
  // The base set-up, then the browsing keys (src/app/BrowseCommands.cpp).
  void SetupWindow() override;
  void WMSize() override;
  // The frame is on screen: the start-up actions run now unless they already have, and the
  // cascade that waited for the frame's size follows.
  void WMShown() override;
  // The start-up actions the settings ask for, once per run and before any command of the
  // user: open the bookmark window, open the home menu, cascade the two, then open the
  // addresses of the command line. They run once the frame's first size message is handled,
  // or at the latest when the frame is on screen; the cascade, and what follows it, waits
  // for the frame to be on screen.
  void RunStartUpActions();
  // True once the start-up actions have run to their end.
  bool startUpOver() const;
  void Command(int id) override;
  void WMClose() override;

  void QBServers();
  void QBBookMark();
  void QBConfig();
  void CMUHelpAbout();
  void CMExit();

  // Document commands, on the active text window (src/documents/DocumentCommands.cpp).
  void SaveAsFile();
  void QBPrintFile();
  void QBCut();
  void QBCopy();
  void QBPaste();
  void QBFind();
  void QBFindnext();

  // Bookmark commands (src/bookmarks/BookmarkCommands.cpp).
  void QBSetBook();
  void QBDeleBook();
  // Makes the bookmark window ("Bookmarks"); null when it cannot be made.
  TWindow* CreateBookmarkWindow();
  // Closes the bookmark window through its own close, which saves the bookmarks.
  void CloseBookmarkWindow();
  // Sets every menu item to the state the open windows call for (src/app/MenuStates.h);
  // run whenever a window changes the counters or the bookmark window comes or goes.
  void UpdateMenuStates();

  // Opens the entry selected in ProList, whose site records ProSite holds in list order.
  virtual void ProcessList(TListBox* ProList, WordList* ProSite);
  // Opens one site record as ProcessList opens a list entry, in a window titled Title;
  // SearchWords, when given, answer a search or CSO item without asking.
  void OpenSite(std::string_view SiteStr, const std::string& Title,
                const std::optional<std::string>& SearchWords = std::nullopt);
  // Opens the gopher:// addresses queued, in order, each as the menu entry it names; one
  // that cannot be opened is told in a message box (src/app/OpenUrls.cpp).
  void OpenPendingUrls();
  // Queues addresses behind those waiting, for OpenPendingUrls.
  void queueAddresses(std::vector<std::string> addresses);
  // Whether addresses wait for the start-up actions or for the action under way to end.
  bool hasPendingAddresses() const { return !PendingUrls.empty(); }

  // The open bookmark window; null when there is none.
  TBookMark* bookmarkWindow() const;

  // Browsing, beyond the menu bar (src/app/BrowseCommands.cpp). Ctrl+L: asks for an address
  // (proposing the active window's own) and opens it as the command line opens one.
  void OpenAddress();
  // Alt+Left, Backspace in a menu: closes the active window and goes back to the window it
  // was opened from, when that one is still open.
  void GoBack();
  // Alt+Up: opens the menu one level up from the active window's item.
  void GoUp();
  // Ctrl+R: opens the active window's item again, in a new window in the old one's place,
  // and closes the old one.
  void Reload();
  // Ctrl+plus, Ctrl+minus, Ctrl+0: the active window's text larger, smaller, as the list font.
  void ZoomActive(int steps);
  // gopher:// links dropped onto the frame open as typed addresses do.
  bool WantsDrop(const std::vector<std::string>& items) const override;
  void WMDrop(const std::vector<std::string>& items) override;
  // The window that was active when window was made, while it is still open; null otherwise.
  TWindow* OpenedFrom(const TWindow* window) const;

  // Height of the status line along the frame's bottom edge.
  static constexpr int StatusLineHeight = 20;

 private:
  // Addresses waiting for the start-up actions or for the action under way to end.
  std::vector<std::string> PendingUrls;
  // The bookmark window made by the last Open Bookmarks; it is one of the frame's children
  // only while it is open, which bookmarkWindow() looks up.
  TBookMark* BookMark = nullptr;

  // Opens a typed or dropped address, or says why it cannot.
  void openTyped(std::string_view text);
  // Notes that window was made while opener was active (nothing for none), so that Back can
  // return there; forgets windows that have gone.
  void noteOpened(const TWindow* window, const TWindow* opener);
  // The open child window of that number; null when it has gone.
  TWindow* childNumbered(unsigned long number) const;

  // Which window each child was opened from, by numbers that are never used twice: a window
  // that has gone is never taken for a later one made at the same address.
  struct Lineage {
    unsigned long number = 0;
    unsigned long openedFrom = 0;  // 0: none
  };
  std::map<const TWindow*, Lineage> lineage_;
  unsigned long nextWindowNumber_ = 1;
  // While Reload opens the new window: the old one's lineage, which the new one takes over.
  std::optional<unsigned long> reopenedFrom_;

  bool socketsReleased_ = false;  // Exit already released the socket layer
  bool startUpPosted_ = false;    // the first size message has scheduled the start-up actions
  bool shown_ = false;            // WMShown has come: the frame is on screen at its size
  bool cascadeDue_ = false;       // the start-up cascade waits for WMShown
  // Lets the scheduled start-up actions find out whether the frame still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool exiting_ = false;          // Exit is under way; a second close request waits for it
};
