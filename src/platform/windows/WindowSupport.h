#pragma once
// Helpers shared by the window classes of the platform layer; not for the program's own code.

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "platform/system/Types.h"

class TWindowsObject;

// Marks that one of our window handlers runs. Windows destroyed meanwhile are deleted, and
// work put off with runWhenUnwound is done, once the outermost handler has returned.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

// True while a handler runs or a socket call waits: nothing may be destroyed now.
bool handlersRunning();
// Waits for the font configuration that the application reads aside at its start, if it is
// still being read: before a window is shown and measures its text.
void awaitFontConfiguration();
// Runs f once no handler runs and no socket call waits (at once when that holds already and
// no event loop is needed).
void runWhenUnwound(std::function<void()> f);
// Runs f from the event loop, after the events already waiting there, and once no handler
// runs and no socket call waits; never once the window of `owner` has gone before the loop
// came to it (what f refers to beyond that is for f to check).
void runFromEventLoop(TWindowsObject& owner, std::function<void()> f);
// Asks the event loop to run the deferred work soon.
void scheduleUnwind();

// Calls handler for the events of one type that target receives; its result says whether
// the event was consumed. The hook is a child of target; delete it to stop earlier.
QObject* hookEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler);

// Text from a server or a file: UTF-8 where it is valid UTF-8, otherwise Latin-1.
QString decodeServerText(std::string_view bytes);

// Runs a modal loop and then gives the keyboard back to the window that was active before
// it, so F3 and other keys reach the frame again without a click.
int execModal(QDialog& dialog);
// A fixed-pitch font from a LOGFONT: its face where installed, else the system's monospace font.
QFont fixedFontFrom(const LOGFONT& lf);
// The font shown zoom steps larger (or smaller, below 0) than base; each step is about a
// tenth of its size, within the steps clampedZoom allows.
QFont zoomedFont(const QFont& base, int zoom);
// The zoom steps a view goes to: at most this many either way.
int clampedZoom(int zoom);
// The icon resource of that name, drawn by hand when its picture cannot be loaded.
QIcon iconResource(std::string_view name);
