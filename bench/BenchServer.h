#pragma once
// A loopback Gopher server for the benchmarks: it answers each request line with a reply
// prepared in memory, so the figures measure the clients and not a server reading files.
// One thread accepts and answers connections one after another (every client here fetches
// one item at a time); every wait is bounded, and the destructor stops the thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

class BenchServer {
 public:
  // Listens on 127.0.0.1 on a free port; ok() tells whether that worked.
  BenchServer();
  ~BenchServer();
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  bool ok() const { return listenFd_ >= 0; }
  unsigned short port() const { return port_; }
  std::string portText() const { return std::to_string(port_); }

  // The reply to a selector (the request line without its line end). Set them all before
  // start(): a menu names the port, which is known only once the server listens. Unknown
  // selectors get an error line, as a real server would send.
  void setReply(const std::string& selector, std::string reply);
  // That selector's reply leaves in pieces of `piece` bytes, one every `gap`, as from a far
  // server on a slow link; a client that goes away ends it at the next piece.
  void setPacing(const std::string& selector, std::size_t piece, std::chrono::milliseconds gap);
  // When the first piece of the latest paced reply left.
  std::chrono::steady_clock::time_point pacedStart() const;
  void start();

 private:
  void acceptLoop();
  void serve(int fd);

  struct Pacing {
    std::size_t piece;
    std::chrono::milliseconds gap;
  };
  std::map<std::string, std::string> replies_;
  std::map<std::string, Pacing> pacing_;
  std::atomic<std::int64_t> pacedStart_{0};  // steady_clock ticks
  int listenFd_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
