#pragma once

#include <chrono>
#include <functional>

// How often at most the hook flushes the registered views while a transfer fills them.
inline constexpr std::chrono::milliseconds RepaintInterval{50};

// Installs the blocking hook in socketLayerState() (TApplication does it): while a socket call
// waits the screen repaints, registered views flush (at most every RepaintInterval), the
// user's input is handled as at any other time, and Escape cancels the call.
// blockingHookStep is one call of that hook.
void installBlockingHook();
void blockingHookStep();
// A view whose first screenful has just arrived: the registered views flush at the next wait
// of a socket call, without waiting for RepaintInterval.
void repaintSoon();
// Views with batched text register a flush for the blocking hook; the id unregisters it.
int registerRepaintFlush(std::function<void()> flush);
void unregisterRepaintFlush(int id);
