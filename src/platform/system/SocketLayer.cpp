// Blocking TCP sockets over POSIX. The sockets themselves are non-blocking; every call that
// would block waits in poll() slices instead, so the blocking hook can run between them and a
// cancel or a time-out can end the wait.

#include "platform/system/SocketLayer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/system/StateSlot.h"

namespace {

using Clock = std::chrono::steady_clock;

void setError(int code) { socketLayerState().lastError = code; }

// Marks the time a socket call spends waiting, so the hook can tell that a transfer runs.
// Nested calls (a hook that itself waits) restore the outer state.
class BlockingScope {
 public:
  BlockingScope() : previous_(socketLayerState().inBlockingCall) { socketLayerState().inBlockingCall = true; }
  ~BlockingScope() { socketLayerState().inBlockingCall = previous_; }
  BlockingScope(const BlockingScope&) = delete;
  BlockingScope& operator=(const BlockingScope&) = delete;

 private:
  bool previous_;
};

std::chrono::milliseconds hookInterval() {
  return std::max(socketLayerState().hookInterval, std::chrono::milliseconds{1});
}

// Runs the hook when an interval has gone by since it last ran. The hook is copied first:
// it may replace itself while it runs.
void runHookWhenDue() {
  SocketLayerState& st = socketLayerState();
  if (!st.blockingHook) return;
  const auto now = Clock::now();
  if (now - st.lastHook < hookInterval()) return;
  st.lastHook = now;
  std::function<void()> hook = st.blockingHook;
  hook();
}

bool takeCancel() {
  SocketLayerState& st = socketLayerState();
  if (st.cancelAll) {
    setError(ECANCELED);
    return true;
  }
  if (!st.cancelRequested) return false;
  st.cancelRequested = false;
  setError(ECANCELED);
  return true;
}

// Waits until fd is ready for events or the deadline passes, running the blocking hook
// between the polls. False on a time-out, a cancel or a poll error, with the error set.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  BlockingScope scope;
  for (;;) {
    runHookWhenDue();
    if (takeCancel()) return false;
    const auto now = Clock::now();
    if (now >= deadline) {
      setError(ETIMEDOUT);
      return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    const auto slice = std::min(left, hookInterval());
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(slice.count()));
    if (r > 0) {
      // Readiness, an error or a hang-up: the call that follows reports which. A cancel
      // that came in while we polled still wins.
      return !takeCancel();
    }
    if (r < 0 && errno != EINTR) {
      setError(errno);
      return false;
    }
  }
}

struct AddrInfoFree {
  void operator()(addrinfo* ai) const { ::freeaddrinfo(ai); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

AddrInfoList resolve(const std::string& host, int flags) {
  // A name with a NUL inside would be looked up cut short; such a name does not exist.
  if (host.empty() || host.find('\0') != std::string::npos) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  // A numeric address needs no resolver and answers at once.
  hints.ai_flags = flags | AI_NUMERICHOST;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) return AddrInfoList(list);
  if (flags & AI_NUMERICHOST) return nullptr;
  hints.ai_flags = flags;
  // A name can take the resolver seconds: ask it in the background and wait in slices, so
  // the screen keeps repainting and Escape can give up on the look-up.
  gaicb request{};
  request.ar_name = host.c_str();
  request.ar_request = &hints;
  gaicb* requests[] = {&request};
  if (::getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) return nullptr;
  BlockingScope scope;
  bool cancelled = false;
  while (::gai_error(&request) == EAI_INPROGRESS) {
    if (!cancelled) {
      runHookWhenDue();
      if (takeCancel()) {
        cancelled = true;
        // The request lives on this stack frame: when the resolver cannot drop it at once,
        // wait for it to finish (its own time-outs bound that) before returning.
        if (::gai_cancel(&request) == EAI_CANCELED) break;
        continue;
      }
    }
    const auto slice = std::chrono::duration_cast<std::chrono::nanoseconds>(hookInterval());
    timespec ts{static_cast<time_t>(slice.count() / 1'000'000'000),
                static_cast<long>(slice.count() % 1'000'000'000)};
    ::gai_suspend(requests, 1, &ts);
  }
  AddrInfoList result(request.ar_result);
  if (cancelled) {
    setError(ECANCELED);
    return nullptr;
  }
  if (::gai_error(&request) != 0) return nullptr;
  return result;
}

void setPort(sockaddr_storage& addr, unsigned short port) {
  if (addr.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6&>(addr).sin6_port = htons(port);
  else
    reinterpret_cast<sockaddr_in&>(addr).sin_port = htons(port);
}

// One connect attempt. INVALID_SOCKET on failure, with the socket closed again.
sock::Socket connectOne(const sockaddr_storage& addr, socklen_t addrLen, bool& cancelled) {
  const int s = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    setError(errno);
    return sock::INVALID_SOCKET;
  }
  int r;
  do {
    r = ::connect(s, reinterpret_cast<const sockaddr*>(&addr), addrLen);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return s;
  if (errno != EINPROGRESS) {
    setError(errno);
    ::close(s);
    return sock::INVALID_SOCKET;
  }
  if (!waitFor(s, POLLOUT, Clock::now() + socketLayerState().connectTimeout)) {
    cancelled = socketLayerState().lastError == ECANCELED;
    ::close(s);
    return sock::INVALID_SOCKET;
  }
  int err = 0;
  socklen_t errLen = sizeof err;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &errLen) < 0) err = errno;
  if (err != 0) {
    setError(err);
    ::close(s);
    return sock::INVALID_SOCKET;
  }
  return s;
}

}  // namespace

namespace sock {

std::vector<std::string> lookupHost(const std::string& host) {
  std::vector<std::string> out;
  socketLayerState().lastError = 0;
  AddrInfoList list = resolve(host, 0);
  if (!list) {
    // A look-up given up with Escape says so; anything else is a host not found.
    if (socketLayerState().lastError != ECANCELED) setError(HostNotFound);
    return out;
  }
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    char text[NI_MAXHOST];
    if (::getnameinfo(ai->ai_addr, ai->ai_addrlen, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
      continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  }
  if (out.empty()) setError(HostNotFound);
  return out;
}

Socket connectToAddresses(const std::vector<std::string>& addresses, unsigned short port) {
  if (addresses.empty()) {
    setError(HostNotFound);
    return INVALID_SOCKET;
  }
  // Port 0 names no service; connecting there would only fail in a platform-specific way.
  if (port == 0) {
    setError(ECONNREFUSED);
    return INVALID_SOCKET;
  }
  for (const std::string& address : addresses) {
    AddrInfoList list = resolve(address, AI_NUMERICHOST);
    if (!list || list->ai_addrlen > sizeof(sockaddr_storage)) {
      setError(HostNotFound);
      continue;
    }
    sockaddr_storage addr{};
    std::memcpy(&addr, list->ai_addr, list->ai_addrlen);
    setPort(addr, port);
    bool cancelled = false;
    const Socket s = connectOne(addr, list->ai_addrlen, cancelled);
    if (s != INVALID_SOCKET) return s;
    // The user gave up: do not go on to the next address.
    if (cancelled) return INVALID_SOCKET;
  }
  return INVALID_SOCKET;
}

Socket connectTo(const std::string& host, unsigned short port) {
  const std::vector<std::string> addresses = lookupHost(host);
  // A look-up given up with Escape keeps its own error.
  if (addresses.empty()) return INVALID_SOCKET;
  return connectToAddresses(addresses, port);
}

int sendAll(Socket s, const char* data, std::size_t len) {
  if (s < 0) {
    setError(EBADF);
    return SOCKET_ERROR;
  }
  len = std::min<std::size_t>(len, INT_MAX);
  std::size_t sent = 0;
  auto deadline = Clock::now() + socketLayerState().receiveTimeout;
  while (sent < len) {
    if (!waitFor(s, POLLOUT, deadline)) return SOCKET_ERROR;
    const ssize_t n = ::send(s, data + sent, len - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      setError(errno);
      return SOCKET_ERROR;
    }
    sent += static_cast<std::size_t>(n);
    deadline = Clock::now() + socketLayerState().receiveTimeout;
  }
  return static_cast<int>(sent);
}

int recvSome(Socket s, char* buf, std::size_t len) {
  if (s < 0) {
    setError(EBADF);
    return SOCKET_ERROR;
  }
  if (len == 0) return 0;
  len = std::min<std::size_t>(len, INT_MAX);
  const auto deadline = Clock::now() + socketLayerState().receiveTimeout;
  for (;;) {
    if (!waitFor(s, POLLIN, deadline)) return SOCKET_ERROR;
    const ssize_t n = ::recv(s, buf, len, 0);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    setError(errno);
    return SOCKET_ERROR;
  }
}

void closeSocket(Socket s) {
  if (s < 0) return;
  ::shutdown(s, SHUT_RDWR);
  ::close(s);
}

}  // namespace sock

void WSACancelBlockingCall() {
  // Only a call that waits can be cancelled; a late request must not fail the next call.
  if (socketLayerState().inBlockingCall) socketLayerState().cancelRequested = true;
}

int WSAGetLastError() { return socketLayerState().lastError; }

namespace {
StateSlot<SocketLayerState>& stateSlot() {
  static StateSlot<SocketLayerState> slot;
  return slot;
}
}  // namespace

SocketLayerState& socketLayerState() { return stateSlot().inForce(); }

void useSocketLayerState(SocketLayerState* state) { stateSlot().use(state); }
