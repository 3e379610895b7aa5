#include "app/TMainWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/MenuStates.h"
#include "app/MessageTexts.h"
#include "app/TCMDLGApp.h"
#include "app/Transfer.h"
#include "app/Version.h"
#include "browser/TLBoxConnect.h"
#include "net/GopherUrl.h"
#include "net/goph.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/system/Environment.h"
#include "platform/windows/Application.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MDIFrame.h"
#include "platform/windows/Menu.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace {

constexpr char HomeTitle[] = "Home Gopher Server";
constexpr char NoTempText[] = "I cannot find the TEMP directory. Please create it first.";

// Start-up could not write the settings file; the file's path follows.
constexpr char SettingsUnsavedText[] =
    "I cannot save the settings. Changes to them will be lost until this file can be written:\r\n";

// The fixed-pitch font every list box and text view is made from.
LOGFONT listFont() {
  LOGFONT lf;
  lf.lfHeight = 18;
  lf.lfWidth = 9;
  lf.lfWeight = 400;
  lf.lfQuality = 2;             // proof quality
  lf.lfPitchAndFamily = 0x11;   // fixed pitch, roman family
  lf.lfFaceName = "Fixedsys";
  return lf;
}

// Removes this run's temporary image files from dir: those whose name begins with prefix.
// The directory is the shared temporary directory and the names are predictable, which is
// why only the user's own regular files go.
void deleteImageFiles(const std::string& dir, const std::string& prefix) {
  if (prefix.empty()) return;
  removeOwnFiles(dir, [&prefix](std::string_view name) { return name.starts_with(prefix); });
}

// The home server's top menu.
std::string homeAddress(const std::string& host, const std::string& port) {
  GopherUrl home;
  home.host = host;
  home.port = port;
  return gopherAddress(home);
}

}  // namespace

TMainWindow::TMainWindow(const std::string& ATitle, const std::string& AMenu)
    : TMDIFrame(ATitle, AMenu) {
  AppState& s = app();
  Attr.X = 5;
  Attr.Y = 5;
  Attr.W = 630;
  Attr.H = 470;
  if (s.MGOON == 0) {
    // Start-up could not enter the working directory: say so, and let the message loop end
    // as soon as it starts.
    MessageBox(nullptr, NoTempText, msgtext::Sorry, MB_OK);
    PostQuitMessage(0);
  }
  ChildMenuPos = 4;
  s.SEARCHTEMP.SearchText.clear();
  s.LF = listFont();
  WINALLOC();
}

TMainWindow::~TMainWindow() {
  DOQUIT();
  if (!socketsReleased_) WINFREE();
  PostQuitMessage(0);
  AppState& s = app();
  // The status line goes with the frame's children; nobody may reach either afterwards.
  if (s.CALLWINDOW == this) s.CALLWINDOW = nullptr;
  s.DESCSTATIC = nullptr;
}

void TMainWindow::WMSize() {
  TMDIFrame::WMSize();
  const TRect r = GetClientRect();
  const int rw = r.right - r.left;
  const int rh = r.bottom - r.top;
  UpdateWindow();
  AppState& s = app();
  if (s.DESCSTATIC != nullptr) s.DESCSTATIC->SetWindowPos(0, r.bottom - StatusLineHeight, rw,
                                                           StatusLineHeight);
  MoveClient(0, 0, rw, std::max(0, rh - StatusLineHeight));
  // The first size message comes as the frame is shown: the start-up actions run right
  // after it, while the window manager maps the frame, so that the frame and the windows they
  // open reach the screen together. Whatever the user does waits for them (WMShown). Events
  // already waiting in the loop come first, as they would before an exposure.
  // A start-up that asks something first (a notice, an address's dialog) waits for the frame
  // to be on screen instead, so that its dialog comes in front of it.
  if (s.MAINSTART != 0 && !startUpPosted_ && PendingUrls.empty() && !s.settingsUnsaved) {
    startUpPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    runFromEventLoop(*this, [this, alive] {
      if (!alive.expired()) RunStartUpActions();
    });
  }
}

void TMainWindow::WMShown() {
  shown_ = true;
  RunStartUpActions();
  if (!cascadeDue_) return;
  cascadeDue_ = false;
  CascadeChildren();
  OpenPendingUrls();
}

void TMainWindow::RunStartUpActions() {
  AppState& s = app();
  if (s.MAINSTART == 0) return;
  // Cleared before the actions run: the home window's fetch lets the screen repaint, and
  // nothing that happens meanwhile may start them a second time.
  s.MAINSTART = 0;
  if (s.settingsUnsaved) {
    // The path is the user's own file name; it fills the text, never forms it.
    MessageBox(this, SettingsUnsavedText + s.CGDESC, msgtext::Sorry, MB_OK);
    s.settingsUnsaved = false;
  }
  if (s.GOPHBOOK == 1) QBBookMark();
  if (s.GOPHNEWG == 1) QBServers();
  if (s.GOPHBOOK == 1 && s.GOPHNEWG == 1) {
    // The staircase fits the frame as the user sees it, which the window manager tells once
    // the frame is on screen; the addresses of the command line open after it, as always.
    if (!shown_) {
      cascadeDue_ = true;
      return;
    }
    CascadeChildren();
  }
  OpenPendingUrls();
}

bool TMainWindow::startUpOver() const { return app().MAINSTART == 0 && !cascadeDue_; }

TWindow* TMainWindow::CreateChild() {
  // Every window of a request is made here: none while another transfer holds the session.
  if (refusedDuringTransfer()) return nullptr;
  AppState& s = app();
  const TWindow* opener = ActiveChild();
  if (s.BOOKWINDOW != 0) {
    TWindow* window = CreateBookmarkWindow();
    if (window != nullptr) noteOpened(window, opener);
    return window;
  }
  // The new window fetches the pending request while the application creates it; when it
  // cannot be created the application discards it and we hand back null.
  auto* child = makeChild<TLBoxConnect>(s.TITLE);
  noteOpened(child, opener);
  return makeWindow(child) != nullptr ? child : nullptr;
}

namespace {
// What runs while a transfer is under way: nothing that starts a request or opens a dialog or
// a window. Every other command, those added later included, is refused then.
bool runsDuringTransfer(int id) {
  switch (id) {
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Paste:
    case cmd::Tile:
    case cmd::Cascade:
      return true;
    default:
      return false;
  }
}
}  // namespace

void TMainWindow::Command(int id) {
  if (transferUnderWay() && !runsDuringTransfer(id)) {
    // Exit during a transfer stops it and then runs, as closing the frame or a signal does.
    if (id == cmd::Exit) {
      requestClose();
      return;
    }
    refusedDuringTransfer();
    return;
  }
  switch (id) {
    case cmd::NewGopher: QBServers(); break;
    case cmd::About: CMUHelpAbout(); break;
    case cmd::Exit: CMExit(); break;
    case cmd::OpenBookmarks: QBBookMark(); break;
    case cmd::Configuration: QBConfig(); break;
    case cmd::SaveAs: SaveAsFile(); break;
    case cmd::Print: QBPrintFile(); break;
    case cmd::Cut: QBCut(); break;
    case cmd::Copy: QBCopy(); break;
    case cmd::Paste: QBPaste(); break;
    case cmd::Find: QBFind(); break;
    case cmd::FindNext: QBFindnext(); break;
    case cmd::SetBookmark: QBSetBook(); break;
    case cmd::DeleteBookmark: QBDeleBook(); break;
    default:
      TMDIFrame::Command(id);  // the frame tiles and cascades by itself
      break;
  }
}

void TMainWindow::WMClose() {
  // Closing the frame from its close box does all that Exit does, so the bookmarks are saved
  // and this run's temporary images go away on either path.
  CMExit();
}

void TMainWindow::UpdateMenuStates() {
  TMenu* menu = GetMenu();
  if (menu == nullptr) return;
  const AppState& s = app();
  for (const menustates::ItemState& item :
       menustates::compute({s.COUNFILE, s.COUNLIST, s.SHOWBOOK != 0}))
    menu->EnableMenuItem(item.id, item.enabled ? MF_ENABLED : MF_GRAYED);
}

void TMainWindow::QBServers() {
  AppState& s = app();
  s.CURSE = SetCursor(LoadCursor(IDC_WAIT));
  s.COMD = "\r\n";
  s.HOST = s.GOPHHOST;
  s.PORT = s.GOPHPORT;
  s.TITLE = HomeTitle;
  s.ITEMFLAG = '1';
  s.ADDRESS = homeAddress(s.GOPHHOST, s.GOPHPORT);
  s.BOOKWINDOW = 0;
  CreateChild();
  SetCursor(s.CURSE);
}

void TMainWindow::QBBookMark() {
  app().BOOKWINDOW = 1;
  CreateChild();
}

void TMainWindow::CMUHelpAbout() {
  const std::string text = std::string("Skein for Windows\r\nVersion ") + SkeinVersion +
                           "\r\n\r\nA Gopher and CSO phone-book client.\r\n"
                           "Free software, written with Qt 6 for Linux.";
  MessageBox(this, text, "About Skein", MB_OK);
}

void TMainWindow::CMExit() {
  if (exiting_) return;
  exiting_ = true;
  AppState& s = app();
  s.MAINSTART = 0;  // an Exit before the frame was on screen (a signal) starts nothing
  if (s.SHOWBOOK != 0 && BookMark != nullptr) CloseBookmarkWindow();
  enterWorkingDirectory(s.GOPHWKDR);
  if (s.DELEFILE != 0 && s.GOPHDELE == 1) deleteImageFiles(s.GOPHWKDR, s.IMAGFLNM);
  DOQUIT();
  WINFREE();
  socketsReleased_ = true;
  PostQuitMessage(0);
  CloseChildren();
  TMDIFrame::CloseWindow();
}
