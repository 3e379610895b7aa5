#pragma once

#include <functional>

// Installs the blocking hook in socketLayerState() (TApplication does it): while a socket call
// waits the screen repaints and registered views flush, user input is refused, and Escape
// cancels the call. blockingHookStep is one call of that hook.
void installBlockingHook();
void blockingHookStep();
// Views with batched text register a flush for the blocking hook; the id unregisters it.
int registerRepaintFlush(std::function<void()> flush);
void unregisterRepaintFlush(int id);
