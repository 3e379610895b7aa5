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
  // The limits tests lower go back to their defaults.
  const PlatformState defaults;
  keepPlatform.listBoxLimit = defaults.listBoxLimit;
  keepPlatform.editCapacity = defaults.editCapacity;
  keepSockets.connectTimeout = sock::ConnectTimeout;
  keepSockets.receiveTimeout = sock::ReceiveTimeout;
  keepSockets.cancelRequested = false;
  instance() = AppState{};
  instance().platform = std::move(keepPlatform);
  instance().sockets = std::move(keepSockets);
}
