#pragma once
// One program per desktop session: a later start hands its gopher:// addresses to the
// program already running for the same user on the same display, through a local socket in
// a folder of $XDG_RUNTIME_DIR that only this user may enter.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TWindowsObject;

namespace instance {

// The socket of this user's program on this display. Its folder is made (mode 0700) when
// missing. Without $XDG_RUNTIME_DIR the runtime folder is runtime-<user> in the temporary
// folder ($TMPDIR, else /tmp), made with mode 0700 when missing and taken only when it is
// the user's own with exactly that mode. Empty when there is no safe place or nothing to
// share: a folder owned by someone else or open to others, or no display (an offscreen
// program).
std::string socketPath();

// Hands the addresses to the program listening at path. True once that program confirmed
// them; false when none answers (no socket, a stale one, or one of another user).
bool handOver(const std::string& path, const std::vector<std::string>& addresses);

// The bytes a later start sends: each address as 'A', its bytes and a NUL; a lone NUL ends the
// batch. An address holds no NUL (a command line cannot pass one).
std::string batchOf(const std::vector<std::string>& addresses);

// What the bytes received so far from a later start hold: a whole batch with its addresses,
// the beginning of one, or bytes that no program of ours sends (no program of ours sends more
// than BatchMax bytes either). What follows a whole batch is not looked at.
struct Batch {
  enum class Kind { Whole, Partial, Foreign };
  Kind kind = Kind::Partial;
  std::vector<std::string> addresses;
};
inline constexpr std::size_t BatchMax = 1 << 20;
Batch readBatch(std::string_view received);

// Starts on one display take turns from before they look for a running program until they
// listen themselves, so that two starts at the same moment make one program, not two. The
// constructor waits for the turn, but not longer than a later start waits for an answer:
// a start stuck before listening holds up no other for long.
class StartTurn {
 public:
  // socketPath as socketPath() gives it; an empty one takes no turn.
  explicit StartTurn(const std::string& socketPath);
  ~StartTurn();
  StartTurn(const StartTurn&) = delete;
  StartTurn& operator=(const StartTurn&) = delete;

  // True while this start holds the turn.
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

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
