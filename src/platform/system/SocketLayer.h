#pragma once
// Blocking TCP sockets over POSIX, in the style of a Windows Sockets 1.1 stack: every call
// blocks the caller, and while it waits a blocking hook runs at short intervals. Calling
// WSACancelBlockingCall (typically from inside the hook) makes the waiting call fail.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sock {

using Socket = int;
inline constexpr Socket INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;
// The error number when a host name does not resolve; errno has none of its own, and this one
// lies far above every errno value.
inline constexpr int HostNotFound = 11001;

// How long a wait lasts between two calls of the blocking hook.
inline constexpr std::chrono::milliseconds HookInterval{20};
// A connect attempt gives up on one address after this long and tries the next.
inline constexpr std::chrono::seconds ConnectTimeout{20};
// A receive that gets no byte for this long fails as a broken connection.
inline constexpr std::chrono::seconds ReceiveTimeout{60};

// Every address the resolver gives for host (IPv6 and IPv4) as numeric text, in its order;
// empty when the host is not found.
std::vector<std::string> lookupHost(const std::string& host);

// Creates a stream socket connected to one of host's addresses, trying them in order.
// Returns INVALID_SOCKET when none connects (refused, unreachable, timed out, cancelled);
// no socket stays open then.
Socket connectTo(const std::string& host, unsigned short port);

// The same for numeric addresses ("127.0.0.1", "::1") already looked up, tried in order.
Socket connectToAddresses(const std::vector<std::string>& addresses, unsigned short port);

// Sends every byte, looping on partial sends. Returns the byte count or SOCKET_ERROR (also
// when the peer takes no byte for the receive time-out).
int sendAll(Socket s, const char* data, std::size_t len);

// One receive of at most len bytes. Returns the count, 0 when the peer closed, or
// SOCKET_ERROR on an error, a time-out or a cancelled wait.
int recvSome(Socket s, char* buf, std::size_t len);

// shutdown (both directions) and close; INVALID_SOCKET is ignored.
void closeSocket(Socket s);

}  // namespace sock

// Makes the waiting socket call fail; harmless when none waits.
void WSACancelBlockingCall();
// Named for its callers; on this system it gives the error number of the last failed call of
// this layer: an errno value (ETIMEDOUT after a time-out, ECANCELED after
// WSACancelBlockingCall) or sock::HostNotFound.
int WSAGetLastError();

// State of the socket layer: the application owns it and hands it over with
// useSocketLayerState.
struct SocketLayerState {
  // Called between the polls of every waiting call; the window layer installs one that
  // repaints the screen and lets Escape cancel.
  std::function<void()> blockingHook;
  // Set by WSACancelBlockingCall; the waiting call fails and clears it.
  bool cancelRequested = false;
  // While set, every waiting call fails at once as cancelled, however many follow: the
  // program is on its way out, and a call that starts after the cancel must not wait either.
  bool cancelAll = false;
  // True while a socket call is waiting (so the hook can tell a close request to wait).
  bool inBlockingCall = false;
  int lastError = 0;
  // Time-outs and the hook interval; tests shorten them.
  std::chrono::milliseconds connectTimeout = sock::ConnectTimeout;
  std::chrono::milliseconds receiveTimeout = sock::ReceiveTimeout;
  std::chrono::milliseconds hookInterval = sock::HookInterval;
  // When the hook last ran: a server that streams without pause still lets the screen
  // repaint and the user cancel.
  std::chrono::steady_clock::time_point lastHook{};
};

// The socket layer's state in force: the one the application handed over, else the layer's own.
SocketLayerState& socketLayerState();
// Makes state (owned by the caller, who keeps it alive for the run) the one in force; null
// goes back to the layer's own.
void useSocketLayerState(SocketLayerState* state);
