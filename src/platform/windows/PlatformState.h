#pragma once
// State of the window half of the platform layer: limits, the cursor, the quit message, the
// running application and the work put off until the window handlers have returned.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/Types.h"
#include "platform/windows/ResourceTables.h"

class TApplication;
class QEventLoop;

// Entries a list box takes before AddString fails: far more than any menu a person reads.
inline constexpr int DefaultListBoxLimit = 1'000'000;
// Characters (bytes, a line end counting two) a text view holds before it is out of room.
inline constexpr std::size_t DefaultEditCapacity = 8u * 1024u * 1024u;
// How long a wait lasts before the wait cursor is put on the screen: a change within it
// reads as at once.
inline constexpr std::chrono::milliseconds WaitCursorDelay{100};

// State of the window half of the platform layer: the application owns it and hands it over
// with usePlatformState.
struct PlatformState {
  // Limit of entries a list box accepts before AddString fails; tests lower it.
  int listBoxLimit = DefaultListBoxLimit;
  // Characters a text view holds before it signals that it is out of room; tests lower it.
  std::size_t editCapacity = DefaultEditCapacity;
  // The cursor currently set with SetCursor; whether the wait cursor is on the screen yet,
  // and which wait a timer that would put it there belongs to.
  HCURSOR currentCursor = nullptr;
  bool waitCursorShown = false;
  unsigned waitCursorTurn = 0;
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
  // When the hook last ran those flushes, and whether a view asked for the next wait to run
  // them (its first screenful has arrived).
  std::chrono::steady_clock::time_point lastRepaintFlush{};
  bool repaintSoon = false;

  // The font configuration being read aside while the first window is built.
  std::jthread fontConfiguration;

  // Where menus, accelerators, icons and dialog layouts are looked up by name.
  resources::Tables resources;
};

// The window layer's state in force: the one the application handed over, else the layer's own.
PlatformState& platformState();
// Makes state (owned by the caller, who keeps it alive for the run) the one in force; null
// goes back to the layer's own.
void usePlatformState(PlatformState* state);
