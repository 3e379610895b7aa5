#include "support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>

#include "app/AppState.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait of the server is cut into slices of this length (a stop also wakes it at once).
constexpr auto Slice = 20ms;
// How long the server waits for a request line, for the client to close, or for a send to
// make progress: far above what a working test needs, far below the test time-out. A paced
// client that does not ask for more within PaceWait is taken to have lost its pacer.
constexpr auto RequestWait = 5s;
constexpr auto CloseWait = 5s;
constexpr auto SendStall = 10s;
constexpr auto PaceWait = 200ms;
// A server that a test forgot stops serving after this long on its own.
constexpr auto Lifetime = 60s;

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Polls fd until it is ready, the stop event fires or the deadline passes.
bool pollUntil(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stop,
               int wakeFd) {
  while (!stop.load()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto slice = std::min<Clock::duration>(deadline - now, Slice);
    pollfd p[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const int r =
        ::poll(p, 2, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
    if (r > 0 && p[0].revents != 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

ScriptedServer::ScriptedServer(Script script, Family family, unsigned short port)
    : ScriptedServer(std::vector<Script>{std::move(script)}, family, port) {}

ScriptedServer::ScriptedServer(std::vector<Script> scripts, Family family, unsigned short port)
    : scripts_(std::move(scripts)), family_(family) {
  if (scripts_.empty()) scripts_.emplace_back();
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return;
  const int fd = ::socket(family == IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (family == IPv6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
    a6.sin6_family = AF_INET6;
    a6.sin6_addr = in6addr_loopback;
    a6.sin6_port = htons(port);
    len = sizeof a6;
  } else {
    auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
    a4.sin_family = AF_INET;
    a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a4.sin_port = htons(port);
    len = sizeof a4;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return;
  }
  port_ = family == IPv6 ? ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port)
                         : ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
  setNonBlocking(fd);
  listenFd_ = fd;
  acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
  stop_ = true;
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }
  {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor has ended, so no worker is added any more.
  for (std::thread& t : workers_) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
  stopPacing();
}

// The hook that paces a server: tells it that the client waits, then runs the hook that was
// installed before it. A named type, so the server can tell whether it is still installed.
struct ScriptedServer::Pacer {
  ScriptedServer* server;
  std::function<void()> previous;
  void operator()() const {
    server->clientWaiting();
    if (previous) previous();
  }
};

void ScriptedServer::paceWithBlockingHook() {
  if (pacerInstalled_) return;
  pacerInstalled_ = true;
  savedInterval_ = app().sockets.hookInterval;
  app().sockets.hookInterval = std::chrono::milliseconds{1};
  app().sockets.blockingHook = Pacer{this, app().sockets.blockingHook};
  paced_ = true;
}

void ScriptedServer::stopPacing() {
  if (!pacerInstalled_) return;
  pacerInstalled_ = false;
  paced_ = false;
  app().sockets.hookInterval = savedInterval_;
  // Put the earlier hook back, unless someone has replaced ours meanwhile.
  if (const Pacer* pacer = app().sockets.blockingHook.target<Pacer>();
      pacer != nullptr && pacer->server == this) {
    std::function<void()> previous = pacer->previous;
    app().sockets.blockingHook = std::move(previous);
  }
}

bool ScriptedServer::stopping() const { return stop_.load(); }

void ScriptedServer::acceptLoop() {
  const auto end = Clock::now() + Lifetime;
  while (!stopping() && Clock::now() < end) {
    if (!pollUntil(listenFd_, POLLIN, end, stop_, wakeFd_)) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    const int one = 1;
    // Every send leaves at once, so a split reply really arrives in pieces.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(mutex_);
    const std::size_t index = connections_.size();
    connections_.emplace_back();
    workers_.emplace_back([this, fd, index] { serve(fd, index); });
    changed_.notify_all();
  }
}

const ScriptedServer::Script& ScriptedServer::scriptFor(std::size_t index) const {
  return scripts_[std::min(index, scripts_.size() - 1)];
}

void ScriptedServer::record(std::size_t index, const char* data, std::size_t len) {
  std::lock_guard lock(mutex_);
  connections_[index].received.append(data, len);
}

bool ScriptedServer::readUntilLineEnd(int fd, std::size_t index) {
  const auto deadline = Clock::now() + RequestWait;
  char buf[4096];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (connections_[index].received.find('\n') != std::string::npos) return true;
    }
    if (!pollUntil(fd, POLLIN, deadline, stop_, wakeFd_)) return false;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) return false;  // the client closed without a line end
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    record(index, buf, static_cast<std::size_t>(n));
  }
}

void ScriptedServer::drainUntilClosed(int fd, std::size_t index, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  char buf[4096];
  while (pollUntil(fd, POLLIN, deadline, stop_, wakeFd_)) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) {
      std::lock_guard lock(mutex_);
      connections_[index].clientClosed = true;
      return;
    }
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    record(index, buf, static_cast<std::size_t>(n));
  }
}

bool ScriptedServer::sendPiece(int fd, const char* data, std::size_t len) {
  std::size_t sent = 0;
  auto deadline = Clock::now() + SendStall;
  while (sent < len) {
    if (!pollUntil(fd, POLLOUT, deadline, stop_, wakeFd_)) return false;
    const ssize_t n = ::send(fd, data + sent, len - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;  // the client went away
    }
    sent += static_cast<std::size_t>(n);
    sent_ += static_cast<std::uint64_t>(n);
    deadline = Clock::now() + SendStall;
  }
  return true;
}

void ScriptedServer::clientWaiting() {
  std::lock_guard lock(mutex_);
  clientWaiting_ = true;
  changed_.notify_all();
}

void ScriptedServer::waitForClientToDrain() {
  if (paced_) {
    std::unique_lock lock(mutex_);
    clientWaiting_ = false;
    if (changed_.wait_for(lock, PaceWait, [this] { return clientWaiting_ || stopping(); })) return;
    // The pacer is not called (another hook replaced it): go on without it.
    paced_ = false;
  }
  // Without a hook to tell us, a short pause keeps most pieces apart.
  std::this_thread::sleep_for(1ms);
}

void ScriptedServer::serve(int fd, std::size_t index) {
  const Script& script = scriptFor(index);
  if (script.readRequest) readUntilLineEnd(fd, index);
  if (script.ending == Hold) {
    // No answer at all, not even a close, for as long as the client waits.
    drainUntilClosed(fd, index, Lifetime);
  } else {
    const std::string& reply = script.reply;
    bool ok = true;
    switch (script.delivery) {
      case Whole:
        ok = sendPiece(fd, reply.data(), reply.size());
        // Until the client goes away (the send fails) or the server stops.
        while (ok && script.endless && !stopping()) ok = sendPiece(fd, reply.data(), reply.size());
        break;
      case SplitAt: {
        const std::size_t cut = std::min(script.cut, reply.size());
        ok = sendPiece(fd, reply.data(), cut);
        if (ok) {
          waitForClientToDrain();
          ok = sendPiece(fd, reply.data() + cut, reply.size() - cut);
        }
        break;
      }
      case HeldAt: {
        const std::size_t cut = std::min(script.cut, reply.size());
        ok = sendPiece(fd, reply.data(), cut);
        // Held, the server still hears the client close the connection.
        const auto deadline = Clock::now() + Lifetime;
        while (ok && !stopping() && Clock::now() < deadline) {
          {
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, 20ms, [this] { return released_ || stopping(); })) break;
          }
          if (!pollUntil(fd, POLLIN, Clock::now() + 1ms, stop_, wakeFd_)) continue;
          char buf[4096];
          const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n == 0) {
            std::lock_guard lock(mutex_);
            connections_[index].clientClosed = true;
            ok = false;
          } else if (n > 0) {
            record(index, buf, static_cast<std::size_t>(n));
          }
        }
        if (ok && !stopping()) ok = sendPiece(fd, reply.data() + cut, reply.size() - cut);
        break;
      }
      case BytePerSend:
        for (std::size_t i = 0; ok && i < reply.size(); ++i) {
          if (i > 0) waitForClientToDrain();
          ok = sendPiece(fd, reply.data() + i, 1);
        }
        break;
    }
    if (script.ending == Reset) {
      const linger abort{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else if (ok) {
      // Half-close, then read on: closing with unread bytes would turn the FIN into a reset.
      ::shutdown(fd, SHUT_WR);
      drainUntilClosed(fd, index, CloseWait);
    }
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  connections_[index].finished = true;
  changed_.notify_all();
}

std::string ScriptedServer::request(std::size_t connection) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, RequestWait + CloseWait, [&] {
    return connection < connections_.size() && connections_[connection].finished;
  });
  return connection < connections_.size() ? connections_[connection].received : std::string{};
}

std::string ScriptedServer::receivedSoFar(std::size_t connection) {
  std::lock_guard lock(mutex_);
  return connection < connections_.size() ? connections_[connection].received : std::string{};
}

bool ScriptedServer::closedByClient(std::size_t connection) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, RequestWait + CloseWait, [&] {
    return connection < connections_.size() && connections_[connection].finished;
  });
  return connection < connections_.size() && connections_[connection].clientClosed;
}

void ScriptedServer::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

std::size_t ScriptedServer::connections() {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

StalledListener::StalledListener(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  // A backlog of 0 leaves room for one pending connection; the filler takes it, and every
  // later SYN is dropped, so later connects hang.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 0) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return;
  }
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (filler < 0) return;
  if (::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(filler);
    return;
  }
  fillerFd_ = filler;
}

StalledListener::~StalledListener() {
  if (fillerFd_ >= 0) ::close(fillerFd_);
  if (listenFd_ >= 0) ::close(listenFd_);
}
