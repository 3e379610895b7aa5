#include "app/AppState.h"

#include "net/GophState.h"
#include "resources/DialogResources.h"
#include "resources/Resources.h"

namespace {
// The platform layer keeps no state of its own while the program runs: it works on the parts
// of this one, handed over when the state is made.
AppState& instance() {
  static AppState& state = []() -> AppState& {
    static AppState made;
    usePlatformState(&made.platform);
    useSocketLayerState(&made.sockets);
    resources::useTables({&resources::findMenu, &resources::findAccelerators, &resources::iconPath,
                          &resources::findDialog});
    return made;
  }();
  return state;
}

// Made before main, so no platform call of the run sees the platform's own state.
[[maybe_unused]] const bool madeAtStart = (instance(), true);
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
  keepSockets.cancelAll = false;
  instance() = AppState{};
  instance().platform = std::move(keepPlatform);
  instance().sockets = std::move(keepSockets);
  resetGophState();
}
