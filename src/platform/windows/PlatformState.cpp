#include "platform/windows/PlatformState.h"

namespace {
struct Slot {
  PlatformState own;
  PlatformState* inForce = &own;
};
Slot& slot() {
  static Slot s;
  return s;
}
}  // namespace

PlatformState& platformState() { return *slot().inForce; }

void usePlatformState(PlatformState* state) {
  slot().inForce = state != nullptr ? state : &slot().own;
}
