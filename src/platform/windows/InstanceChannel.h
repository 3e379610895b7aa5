#pragma once
// The running program's half of the hand-over (platform/system/HandOver.h has the later
// start's): it listens on the socket from Qt's event loop and brings its windows to the
// front when addresses arrive.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/HandOver.h"

class TWindowsObject;

namespace instance {

// A later start sends its whole batch at once: a connection that has not within BatchWait
// is dropped, and at most ConnectionsHeld are held at a time (a new one drops the oldest).
inline constexpr auto BatchWait = std::chrono::seconds(5);
inline constexpr std::size_t ConnectionsHeld = 8;

// Listens for later programs' addresses while it exists.
class Server {
 public:
  using Receiver = std::function<void(std::vector<std::string>)>;
  // Called as each batch of addresses arrives, from whatever event loop runs (also inside a
  // fetch or a dialog), before the batch is confirmed: false refuses it unanswered, so the
  // later start runs a program of its own instead of handing its addresses to one on its way
  // out.
  using Arrival = std::function<bool()>;
  explicit Server(std::chrono::milliseconds batchWait = BatchWait);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Takes the socket at path, removing one that a crashed program left behind. False when
  // another program answers there or the socket cannot be made. received gets each batch
  // of addresses from the event loop once no window handler, dialog or socket call is under
  // way, so an address never lands in the middle of another action; the batch is confirmed
  // to its sender at once. An empty batch (another program asking whether this one is
  // alive) is always answered.
  bool listen(const std::string& path, Receiver received, Arrival arrived = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Raises the window's top-level window above the others and gives it the keyboard.
void bringToFront(TWindowsObject* window);

}  // namespace instance
