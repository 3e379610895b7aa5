#include "app/AppState.h"

namespace {
AppState& instance() {
  static AppState state;
  return state;
}
}  // namespace

AppState& app() { return instance(); }

void resetAppState() {
  // The platform part keeps the hooks that the window layer installed for the whole run.
  PlatformState keepPlatform = std::move(instance().platform);
  SocketLayerState keepSockets = std::move(instance().sockets);
  instance() = AppState{};
  instance().platform = std::move(keepPlatform);
  instance().sockets = std::move(keepSockets);
}
