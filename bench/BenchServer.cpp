#include "BenchServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/ReservedPort.h"

namespace {
constexpr int PollIntervalMs = 100;      // how soon the thread notices stop_
constexpr int ClientIdleMs = 10'000;     // a client that sends or reads nothing for this long is dropped
constexpr std::size_t MaxRequest = 1024;  // longer request lines are not read further
}  // namespace

BenchServer::BenchServer() {
  ReservedPort reserved;
  listenFd_ = reserved.listenAndHandOver(16);
  if (listenFd_ >= 0) port_ = reserved.port();
}

BenchServer::~BenchServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void BenchServer::setReply(const std::string& selector, std::string reply) {
  replies_[selector] = std::move(reply);
}

void BenchServer::setPacing(const std::string& selector, std::size_t piece,
                            std::chrono::milliseconds gap) {
  pacing_[selector] = Pacing{piece, gap};
}

std::chrono::steady_clock::time_point BenchServer::pacedStart() const {
  return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(pacedStart_.load()));
}

void BenchServer::start() {
  if (ok() && !thread_.joinable()) thread_ = std::thread([this] { acceptLoop(); });
}

void BenchServer::acceptLoop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, PollIntervalMs) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serve(fd);
    ::close(fd);
  }
}

// Waits until fd is ready for `events`, giving up after ClientIdleMs or when stopped.
static bool waitFor(int fd, short events, const std::atomic<bool>& stop) {
  for (int waited = 0; waited < ClientIdleMs && !stop; waited += PollIntervalMs) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, PollIntervalMs);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

void BenchServer::serve(int fd) {
  std::string request;
  char buf[512];
  while (request.find('\n') == std::string::npos && request.size() < MaxRequest) {
    if (!waitFor(fd, POLLIN, stop_)) return;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<std::size_t>(n));
  }
  std::string selector = request.substr(0, request.find_first_of("\r\n"));
  auto it = replies_.find(selector);
  static const std::string notFound = "3Not found\terror\terror.host\t1\r\n.\r\n";
  const std::string& reply = it != replies_.end() ? it->second : notFound;
  const auto paced = pacing_.find(selector);
  const std::size_t piece = paced != pacing_.end() ? paced->second.piece : reply.size();
  std::size_t sent = 0;
  for (std::size_t from = 0; from < reply.size() && !stop_; from += piece) {
    if (paced != pacing_.end()) {
      if (from == 0)
        pacedStart_ = std::chrono::steady_clock::now().time_since_epoch().count();
      else
        std::this_thread::sleep_for(paced->second.gap);
    }
    const std::size_t end = std::min(reply.size(), from + piece);
    while (sent < end) {
      if (!waitFor(fd, POLLOUT, stop_)) return;
      ssize_t n = ::send(fd, reply.data() + sent, end - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  // Half-close, then let the client read to the end before the socket goes.
  ::shutdown(fd, SHUT_WR);
  while (waitFor(fd, POLLIN, stop_) && ::recv(fd, buf, sizeof buf, 0) > 0) {
  }
}
