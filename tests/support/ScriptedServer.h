#pragma once
// A loopback TCP server that answers each connection from a script, for byte streams that a
// real server would never send: replies cut at chosen bytes, one byte per send, a close in
// the middle of a line, a reset, or no answer at all. It records the bytes each connection
// sent, runs in its own threads, bounds every wait and stops itself in its destructor.
//
//   ScriptedServer srv(ScriptedServer::Script("iHello\t\th\t70\r\n").bytePerSend());
//   ASSERT_TRUE(srv.ok());
//   CONTACTQI(srv.host(), srv.portText()); ... DOQUIT();
//   EXPECT_EQ(srv.request(), "sel\r\n");

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ReservedPort.h"

class ScriptedServer {
 public:
  enum Family { IPv4, IPv6 };
  enum Delivery {
    Whole,        // the reply in one send
    SplitAt,      // two sends: the first `cut` bytes, then the rest
    BytePerSend,  // one send per byte
    HeldAt,       // the first `cut` bytes, then the rest only once release() is called
  };
  enum Ending {
    Close,  // close normally after the reply (FIN), reading until the client closes
    Reset,  // abort the connection after the reply (SO_LINGER 0: RST)
    Hold,   // send nothing at all and keep the connection open until the client closes
  };
  // What the server does with one connection. Built in one expression:
  //   ScriptedServer::Script("one\ntwo\n").splitAt(5).resetAtEnd()
  struct Script {
    std::string reply;
    Delivery delivery = Whole;
    std::size_t cut = 0;  // bytes of the first send, for SplitAt
    Ending ending = Close;
    // Wait for the request line (up to its LF) before answering, as Gopher servers do.
    bool readRequest = true;
    // Send the reply again and again until the client closes: a server that never ends.
    bool endless = false;

    Script() = default;
    // A reply alone is a whole script: ScriptedServer srv("iHello\t\th\t70\r\n");
    Script(std::string bytes) : reply(std::move(bytes)) {}
    Script(const char* bytes) : reply(bytes) {}
    Script& whole() { delivery = Whole; return *this; }
    Script& splitAt(std::size_t n) { delivery = SplitAt; cut = n; return *this; }
    Script& bytePerSend() { delivery = BytePerSend; return *this; }
    // A slow server, made exact: the client has the first n bytes and waits for the rest,
    // for as long as the test likes.
    Script& heldAt(std::size_t n) { delivery = HeldAt; cut = n; return *this; }
    Script& resetAtEnd() { ending = Reset; return *this; }
    Script& hold() { ending = Hold; return *this; }
    Script& withoutWaitingForRequest() { readRequest = false; return *this; }
    Script& repeatedForever() { endless = true; return *this; }
  };

  // Every connection gets the same script. Port 0 picks a free port.
  explicit ScriptedServer(Script script, Family family = IPv4, unsigned short port = 0);
  // Connection i gets scripts[i]; connections past the end get the last script.
  explicit ScriptedServer(std::vector<Script> scripts, Family family = IPv4,
                          unsigned short port = 0);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // Whether the server listens (false e.g. when the machine has no IPv6 loopback).
  bool ok() const { return listenFd_ >= 0; }
  unsigned short port() const { return port_; }
  std::string portText() const { return std::to_string(port_); }
  std::string host() const { return family_ == IPv6 ? "::1" : "127.0.0.1"; }

  // Every byte that connection i received, once the client has closed it (waits a bounded
  // time for that). Empty when there was no such connection.
  std::string request(std::size_t connection = 0);
  // What connection i has received until now, without waiting for more.
  std::string receivedSoFar(std::size_t connection = 0);
  // Connections accepted so far.
  std::size_t connections();
  // Whether the client closed connection i itself (waits a bounded time for the end of the
  // connection): false when the server gave up waiting for the client's close.
  bool closedByClient(std::size_t connection = 0);
  // Lets every connection held by heldAt() send the rest of its reply.
  void release();
  // Reply bytes sent so far, over all connections.
  std::uint64_t bytesSent() const { return sent_.load(); }

  // Sends the pieces of a split reply only after the client has read the previous one and
  // waits for more, so every receive boundary falls where the script says. Wraps the blocking
  // hook in force (which still runs after it) and sets a 1 ms hook interval, for the lifetime
  // of this server; both are put back when it ends. Install hooks of your own before this
  // call or chain them to the one in force.
  void paceWithBlockingHook();

 private:
  struct Connection {
    std::string received;
    bool finished = false;
    bool clientClosed = false;
  };

  void acceptLoop();
  void serve(int fd, std::size_t index);
  const Script& scriptFor(std::size_t index) const;
  void record(std::size_t index, const char* data, std::size_t len);
  bool readUntilLineEnd(int fd, std::size_t index);
  void drainUntilClosed(int fd, std::size_t index, std::chrono::steady_clock::duration limit);
  bool sendPiece(int fd, const char* data, std::size_t len);
  void waitForClientToDrain();
  struct Pacer;
  void clientWaiting();
  void stopPacing();
  bool stopping() const;

  std::vector<Script> scripts_;
  Family family_;
  int listenFd_ = -1;
  int wakeFd_ = -1;  // becomes readable when the server stops
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paced_{false};      // the server waits for the pacer's word between pieces
  std::atomic<std::uint64_t> sent_{0};  // reply bytes sent, over all connections
  bool pacerInstalled_ = false;      // touched by the test's thread only
  std::chrono::milliseconds savedInterval_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Connection> connections_;
  bool clientWaiting_ = false;
  bool released_ = false;  // guarded by mutex_
  std::vector<std::thread> workers_;  // guarded by mutex_
  std::thread acceptor_;
};

// A listening socket on 127.0.0.1 whose queue of pending connections is full and which never
// accepts: a connect to it neither succeeds nor fails until it times out or is cancelled.
// Port 0 picks a free port.
class StalledListener {
 public:
  explicit StalledListener(unsigned short port = 0);
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  bool ok() const { return listenFd_ >= 0 && fillerFd_ >= 0; }
  unsigned short port() const { return port_; }
  std::string portText() const { return std::to_string(port_); }

 private:
  int listenFd_ = -1;
  int fillerFd_ = -1;
  unsigned short port_ = 0;
};
