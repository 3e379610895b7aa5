#pragma once
// A free port on 127.0.0.1 for the tests, the benchmarks and the fuzz targets' servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

// A loopback port held: bound to 127.0.0.1 (and not listening) for as long as this object
// lives, so no other process can take it meanwhile. While held, a connect to it is refused.
// A server takes the port over with listenAndHandOver(), never by binding it anew.
class ReservedPort {
 public:
  ReservedPort();
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;
  bool ok() const { return fd_ >= 0; }
  unsigned short port() const { return port_; }
  std::string portText() const { return std::to_string(port_); }
  // Makes the socket listen and gives it away: the caller owns the descriptor (close-on-exec
  // set) and this object holds nothing more. -1 when it cannot listen.
  int listenAndHandOver(int backlog = 64);

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

inline ReservedPort::ReservedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  port_ = ntohs(addr.sin_port);
}

inline ReservedPort::~ReservedPort() {
  if (fd_ >= 0) ::close(fd_);
}

inline int ReservedPort::listenAndHandOver(int backlog) {
  if (fd_ < 0 || ::listen(fd_, backlog) != 0) return -1;
  const int fd = fd_;
  fd_ = -1;
  return fd;
}
