#pragma once
// Small value types and constants of our platform layer, shared by the window classes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/SocketLayer.h"

class TApplication;
class QEventLoop;

// A cursor handle: an opaque token that SetCursor hands back so the caller can restore it.
struct CursorToken;
using HCURSOR = CursorToken*;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_WAIT = 32514;

// A calendar date: year, day of the month (1 to 31) and month (1 to 12).
struct DateRecord {
  int da_year = 0;
  signed char da_day = 0;
  signed char da_mon = 0;
};

// Font description from which list boxes and text views make their fonts.
struct LOGFONT {
  int lfHeight = 0;
  int lfWidth = 0;
  int lfEscapement = 0;
  int lfOrientation = 0;
  int lfWeight = 0;
  unsigned char lfItalic = 0;
  unsigned char lfUnderline = 0;
  unsigned char lfStrikeOut = 0;
  unsigned char lfCharSet = 0;
  unsigned char lfOutPrecision = 0;
  unsigned char lfClipPrecision = 0;
  unsigned char lfQuality = 0;
  unsigned char lfPitchAndFamily = 0;
  std::string lfFaceName;
};

// Message boxes.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_YESNO = 0x0004;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Menu item states.
inline constexpr unsigned MF_ENABLED = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;

// List box notifications and results.
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;

// Window styles the window classes add or remove.
inline constexpr unsigned long WS_CHILD = 0x40000000UL;
inline constexpr unsigned long WS_VISIBLE = 0x10000000UL;
inline constexpr unsigned long WS_BORDER = 0x00800000UL;
inline constexpr unsigned long WS_VSCROLL = 0x00200000UL;
inline constexpr unsigned long WS_HSCROLL = 0x00100000UL;
inline constexpr unsigned long WS_THICKFRAME = 0x00040000UL;
inline constexpr unsigned long SS_CENTER = 0x00000001UL;
inline constexpr unsigned long LBS_SORT = 0x0002UL;
inline constexpr unsigned long ES_MULTILINE = 0x0004UL;
inline constexpr unsigned long ES_AUTOVSCROLL = 0x0040UL;
inline constexpr unsigned long ES_NOHIDESEL = 0x0100UL;

// Entries a list box takes before AddString fails: far more than any menu a person reads.
inline constexpr int DefaultListBoxLimit = 1'000'000;
// Characters (bytes, a line end counting two) a text view holds before it is out of room.
inline constexpr std::size_t DefaultEditCapacity = 8u * 1024u * 1024u;

// State of the window half of the platform layer, kept in the shared application state.
struct PlatformState {
  // Limit of entries a list box accepts before AddString fails; tests lower it.
  int listBoxLimit = DefaultListBoxLimit;
  // Characters a text view holds before it signals that it is out of room; tests lower it.
  std::size_t editCapacity = DefaultEditCapacity;
  // The cursor currently set with SetCursor.
  HCURSOR currentCursor = nullptr;
  // Set by PostQuitMessage; the message loop ends with quitCode.
  bool quitPosted = false;
  int quitCode = 0;
  // The application object and its running message loop, when there are any.
  TApplication* application = nullptr;
  QEventLoop* mainLoop = nullptr;

  // How many of our window handlers are running (nested): a window closed by one of them is
  // only destroyed once they have all returned, so no handler runs on a destroyed object.
  int dispatchDepth = 0;
  // Window objects closed while a handler ran, destroyed once the handlers have returned.
  std::vector<std::shared_ptr<void>> pendingDeletes;
  // Work put off until no handler runs and no socket call waits (a close of the frame).
  std::vector<std::function<void()>> afterUnwind;
  bool unwindPosted = false;

  // Views with batched text register here; the blocking hook calls each before it repaints,
  // so a long transfer shows its progress. Keyed by the id registerRepaintFlush returned.
  std::vector<std::pair<int, std::function<void()>>> repaintFlushes;
  int nextRepaintFlushId = 1;
};
