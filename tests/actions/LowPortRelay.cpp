#include "LowPortRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {
constexpr int PollMs = 50;           // how often the threads look at the stop flag
constexpr int IdleLimitMs = 30'000;  // a connection with no traffic this long is dropped

sockaddr_in loopback(unsigned short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void resetAndClose(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}
}  // namespace

LowPortRelay::LowPortRelay(unsigned short targetPort) : target_(targetPort) {
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> pick(2000, 9999);
  for (int attempt = 0; attempt < 200 && listenFd_ < 0; ++attempt) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const auto port = static_cast<unsigned short>(pick(rng));
    sockaddr_in a = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0) {
      listenFd_ = fd;
      port_ = port;
    } else {
      ::close(fd);
    }
  }
  if (listenFd_ >= 0) acceptor_ = std::thread([this] { acceptLoop(); });
}

LowPortRelay::~LowPortRelay() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::thread& t : workers_) t.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void LowPortRelay::acceptLoop() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, PollMs) <= 0) continue;
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, client] { pump(client); });
  }
}

void LowPortRelay::pump(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(target_);
  if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (server >= 0) ::close(server);
    resetAndClose(client);
    return;
  }
  int fds[2] = {client, server};
  bool open[2] = {true, true};  // whether each side may still send to us
  int idle = 0;
  char buf[16384];
  while (!stop_ && (open[0] || open[1]) && idle < IdleLimitMs) {
    pollfd p[2] = {{client, static_cast<short>(open[0] ? POLLIN : 0), 0},
                   {server, static_cast<short>(open[1] ? POLLIN : 0), 0}};
    const int n = ::poll(p, 2, PollMs);
    if (n <= 0) {
      idle += PollMs;
      continue;
    }
    idle = 0;
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = ::recv(fds[i], buf, sizeof buf, 0);
      const int other = fds[1 - i];
      if (got > 0) {
        ssize_t off = 0;
        while (off < got) {
          const ssize_t w = ::send(other, buf + off, static_cast<std::size_t>(got - off), MSG_NOSIGNAL);
          if (w <= 0) break;
          off += w;
        }
      } else if (got == 0) {
        open[i] = false;
        ::shutdown(other, SHUT_WR);
      } else if (errno != EINTR && errno != EAGAIN) {
        // A reset on one side becomes a reset on the other.
        resetAndClose(other);
        ::close(fds[i]);
        return;
      }
    }
  }
  ::close(client);
  ::close(server);
}
