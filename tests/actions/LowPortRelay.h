#pragma once
// A loopback relay on a port of at most four digits, in front of a test server on an
// ephemeral (five-digit) port. Item dispatch keeps only the first four characters of a
// record's port, so items must point at such a port to reach the server behind it.
// Bytes are passed both ways unchanged; a close is passed on as a close and a reset as a
// reset, so hostile endings of the server behind reach the client as they were sent.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LowPortRelay {
 public:
  explicit LowPortRelay(unsigned short targetPort);
  ~LowPortRelay();
  LowPortRelay(const LowPortRelay&) = delete;
  LowPortRelay& operator=(const LowPortRelay&) = delete;

  bool ok() const { return listenFd_ >= 0; }
  std::string host() const { return "127.0.0.1"; }
  std::string portText() const { return std::to_string(port_); }

 private:
  void acceptLoop();
  void pump(int client);

  unsigned short target_;
  unsigned short port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};
