#pragma once
// The one program-wide state through which the windows hand requests, settings and
// counters to each other. Every part of the program sees the same instance, `app()`.

#include <cstddef>
#include <string>

#include "app/Limits.h"
#include "platform/system/SocketLayer.h"
#include "platform/system/Types.h"
#include "platform/windows/PlatformState.h"

class TMainWindow;
class TStatic;
class TBookMark;

struct SearchRecord {
  std::string SearchText;  // at most 80 characters
  int CaseSensitive = 0;
};

struct AppState {
  // Settings (start-up and the Configuration dialog).
  std::string GOPHHOST;
  std::string GOPHPORT;
  std::string GOPHTELN;
  std::string GOPHT327;
  std::string GOPHGRPH;
  unsigned GOPHDELE = 0;
  unsigned GOPHNEWG = 0;
  unsigned GOPHBOOK = 0;
  std::string GOPHWKDR;
  std::string CGDESC;
  int MGOON = 1;
  // Start-up found no settings file and could not write one: the settings in use are the
  // defaults, and no change to them will be kept. The frame says so once.
  bool settingsUnsaved = false;

  // Pending request.
  std::string HOST;
  std::string PORT;
  std::string COMD;
  std::string TITLE;
  signed char ITEMFLAG = '1';
  int BOOKWINDOW = 0;
  // The gopher:// address of the item requested, with its search words; the window that
  // shows the item takes it over.
  std::string ADDRESS;

  // Window bookkeeping.
  TMainWindow* CALLWINDOW = nullptr;
  TStatic* DESCSTATIC = nullptr;
  int COUNLIST = 0;
  int COUNFILE = 0;
  int SHOWBOOK = 0;
  int BOOKCOUN = 0;
  int MAINSTART = 1;
  HCURSOR CURSE = nullptr;
  // Fetches and downloads holding the socket session now (0 or 1; see app/Transfer.h).
  int TRANSFERS = 0;

  // Document overflow.
  int MEMOUT = 0;
  int SAVEDS = 0;
  std::string MEMSVNM;
  std::string MEMSAVE;
  // Where the overflow of the document being fetched is written: a file beside MEMSVNM that
  // replaces it once the whole document is there, so a save that fails leaves neither a cut
  // file under the chosen name nor an earlier file there changed. Empty when the overflow
  // goes to MEMSVNM itself or there is none.
  std::string overflowPart;

  // Temporary image files.
  DateRecord TODAY;
  char MONDATE = 0;
  char DAYDATE = 0;
  std::string IMAGFLNM;
  int TEMPFL = 0;
  int DELEFILE = 0;
  std::string GRPHTEMP;

  // Interface resources shared by the windows.
  LOGFONT LF;
  SearchRecord SEARCHTEMP;

  // The descriptor that hears of every menu shown (MenusShownVariable, app/ReadySignal.h):
  // -2 until the environment has been looked at, -1 when it names none.
  int menusShownFd = -2;

  // The platform layer's state, handed to it at start.
  PlatformState platform;
  SocketLayerState sockets;
};

// The single instance for the whole run.
AppState& app();

// Puts every variable back to its initial value; for tests.
void resetAppState();
