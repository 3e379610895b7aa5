#pragma once
// One program per desktop session: a later start hands its gopher:// addresses to the
// program already running for the same user on the same display, through a local socket in
// a folder of $XDG_RUNTIME_DIR that only this user may enter. This is the later start's half,
// and what the running program's half shares with it: plain POSIX, so that a start that only
// hands its addresses over ends before anything of the toolkit is loaded. The running
// program listens with platform/windows/InstanceChannel.h.

#include <string>
#include <string_view>
#include <vector>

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

// What the program that takes a batch answers.
inline constexpr std::string_view Reply = "ok\n";
// The user id at the other end of a connected local socket, or -1.
long peerUser(int fd);
// Sends all of data, retrying when interrupted; false on any error.
bool sendAll(int fd, std::string_view data);
// A socket bound at path and listening, non-blocking, or -1 with errno set.
int listenAt(const std::string& path);

}  // namespace instance
