#include "platform/windows/PlatformState.h"

#include "platform/system/StateSlot.h"

namespace {
StateSlot<PlatformState>& slot() {
  static StateSlot<PlatformState> s;
  return s;
}
}  // namespace

PlatformState& platformState() { return slot().inForce(); }

void usePlatformState(PlatformState* state) { slot().use(state); }
