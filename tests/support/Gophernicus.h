#pragma once
// A real gophernicus on a loopback port of its own (held from the moment it is chosen), serving a copy of tests/gopherhole. Each
// connection gets its own gophernicus process (systemd-socket-activate accepts for it).
//
//   Gophernicus srv;
//   ASSERT_TRUE(srv.start()) << srv.error();
//   CONTACTQI(srv.host(), srv.portText()); DOOTHER("/about.txt\r\n"); ...
//
// The copy lives in a fresh world-readable directory under /tmp, because gophernicus refuses
// to run as root and so runs as nobody, who may not enter the directory of the checkout.
// Files added to root() after start() (addFile) are served like the others. Should the test
// process die, a supervisor process ends the server and removes the copy.
// Tests that want a ready server use the fixture GophernicusTest below.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

class Gophernicus {
 public:
  Gophernicus() = default;
  ~Gophernicus();
  Gophernicus(const Gophernicus&) = delete;
  Gophernicus& operator=(const Gophernicus&) = delete;

  // Copies the gopherhole and starts the server; false with error() set when it cannot.
  // extraArgs go to gophernicus after the usual ones (e.g. "-nf" to drop the menu footer).
  bool start(const std::vector<std::string>& extraArgs = {});
  // Ends the server and every process it started, and removes the copy. Also done by the
  // destructor.
  void stop();

  bool running() const { return pid_ > 0; }
  std::string host() const { return "127.0.0.1"; }
  unsigned short port() const { return port_; }
  std::string portText() const { return std::to_string(port_); }
  // The served copy of the gopherhole (a selector "/x" is the file root() + "/x").
  const std::string& root() const { return root_; }
  const std::string& error() const { return error_; }
  // Writes a world-readable file into the served copy; relativePath may name new folders.
  bool addFile(const std::string& relativePath, const std::string& content);

  // The gopherhole in the source tree.
  static std::string sourceDir();

 private:
  bool copyGopherhole();
  // Starts the server on the listening socket listenFd, which it takes over (and closes here).
  bool launch(const std::vector<std::string>& extraArgs, int listenFd);
  bool waitUntilListening();
  void stopServer();

  std::string base_;  // temporary directory: the root and the server's log
  std::string root_;
  std::string error_;
  unsigned short port_ = 0;
  pid_t pid_ = -1;     // the supervisor, which keeps the server in a process group of its own
  int lifeline_ = -1;  // while open, the supervisor keeps the server running
};

// A test whose gophernicus is running when the test body starts.
class GophernicusTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()) << server.error(); }
  Gophernicus server;
};
