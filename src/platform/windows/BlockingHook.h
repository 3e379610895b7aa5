#pragma once

#include <functional>

class TWindowsObject;

// Installs the blocking hook in socketLayerState() (TApplication does it): while a socket call
// waits the screen repaints and registered views flush, user input is refused, and Escape
// cancels the call. blockingHookStep is one call of that hook.
void installBlockingHook();
// Runs `then` once, just after the window's contents next reach the screen (its next paint);
// never when the window goes first.
void afterNextPaint(TWindowsObject& window, std::function<void()> then);
void blockingHookStep();
// Views with batched text register a flush for the blocking hook; the id unregisters it.
int registerRepaintFlush(std::function<void()> flush);
void unregisterRepaintFlush(int id);
