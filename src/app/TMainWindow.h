#pragma once
// The main frame: menu bar, status line and MDI client; the commands that are not about one
// document, the start-up actions and the creation of every child window.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Window.h"

class TBookMark;
class TListBox;
class WordList;

// Command identifiers of the menu bar.
namespace cmd {
inline constexpr int NewGopher = 260;
inline constexpr int SaveAs = 151;
inline constexpr int About = 512;
inline constexpr int Print = 141;
inline constexpr int Exit = 24340;
inline constexpr int Cut = 111;
inline constexpr int Copy = 112;
inline constexpr int Paste = 113;
inline constexpr int Find = 125;
inline constexpr int FindNext = 126;
inline constexpr int OpenBookmarks = 104;
inline constexpr int SetBookmark = 105;
inline constexpr int DeleteBookmark = 107;
inline constexpr int Tile = 24336;
inline constexpr int Cascade = 24337;
inline constexpr int Configuration = 262;

// The document commands: enabled while a text or CSO window is open, grayed otherwise.
inline constexpr std::array<int, 7> DocumentCommands = {SaveAs, Print, Find, FindNext,
                                                        Cut,    Copy,  Paste};
}  // namespace cmd

class TMainWindow : public TMDIFrame {
 public:
  TMainWindow(const std::string& ATitle, const std::string& AMenu);
  ~TMainWindow() override;

  TWindow* CreateChild() override;
  void WMSize() override;
  // The frame is on screen: the start-up actions run now.
  void WMShown() override;
  // The start-up actions the settings ask for, once per run and before any command of the
  // user: open the bookmark window, open the home menu, cascade the two.
  void RunStartUpActions();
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

  // Opens the entry selected in ProList, whose site records ProSite holds in list order.
  virtual void ProcessList(TListBox* ProList, WordList* ProSite);
  // Opens one site record as ProcessList opens a list entry, in a window titled Title;
  // SearchWords, when given, answer a search or CSO item without asking.
  void OpenSite(std::string_view SiteStr, const std::string& Title,
                const std::optional<std::string>& SearchWords = std::nullopt);
  // Opens the gopher:// addresses of PendingUrls, in order, each as the menu entry it names;
  // one that cannot be opened is told in a message box (src/app/OpenUrls.cpp).
  void OpenPendingUrls();
  // Addresses waiting for the start-up actions or for the action under way to end.
  std::vector<std::string> PendingUrls;

  // The bookmark window made by the last Open Bookmarks (one of the frame's children);
  // valid while SHOWBOOK is nonzero.
  TBookMark* BookMark = nullptr;

  // Height of the status line along the frame's bottom edge.
  static constexpr int StatusLineHeight = 20;

 private:
  bool socketsReleased_ = false;  // Exit already released the socket layer
  bool exiting_ = false;          // Exit is under way; a second close request waits for it
};
