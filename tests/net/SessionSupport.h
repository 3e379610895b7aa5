#pragma once
// Shared pieces of the socket session tests: a fixture that keeps the socket layer's settings
// from leaking between tests, and reading a whole reply.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "net/goph.h"
#include "support/ScriptedServer.h"

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    saved_ = app().sockets;
    // The first wait of a test runs the hook, whatever ran just before.
    app().sockets.lastHook = {};
    // A broken reader fails the test instead of hanging it.
    app().sockets.receiveTimeout = std::chrono::seconds{20};
    app().sockets.connectTimeout = std::chrono::seconds{20};
  }
  void TearDown() override {
    DOQUIT();
    app().sockets = saved_;
  }

 private:
  SocketLayerState saved_;
};

// Every line GETGOOD hands out until it returns 0 (at most `limit`, so a reader that never
// ends cannot hang the test).
inline std::vector<std::string> readAllLines(std::size_t limit = 100'000) {
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < limit && GETGOOD(line) == 1) lines.push_back(line);
  return lines;
}

// Connects, sends the request and reads the whole reply line by line.
inline std::vector<std::string> fetchLines(const std::string& host, const std::string& port,
                                           const std::string& request) {
  std::vector<std::string> lines;
  if (CONTACTQI(host, port) != 1) {
    ADD_FAILURE() << "no connection to " << host << " port " << port;
    return lines;
  }
  EXPECT_EQ(DOOTHER(request), 1);
  lines = readAllLines();
  DOQUIT();
  return lines;
}
