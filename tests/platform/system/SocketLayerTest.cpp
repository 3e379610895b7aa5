// The blocking socket layer on loopback: look-up, trying addresses in order, per-address
// connect time-outs, cancels, whole sends and receive time-outs.

#include "platform/system/SocketLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "support/ScriptedServer.h"

namespace {

using Script = ScriptedServer::Script;

class SocketLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    saved_ = app().sockets;
    app().sockets.receiveTimeout = std::chrono::seconds{20};
    app().sockets.connectTimeout = std::chrono::seconds{20};
  }
  void TearDown() override { app().sockets = saved_; }

 private:
  SocketLayerState saved_;
};

// Reads until the peer closes (bounded), so the server's reply can be compared.
std::string receiveAll(sock::Socket s) {
  std::string out;
  char buf[4096];
  for (int i = 0; i < 100'000; ++i) {
    const int n = sock::recvSome(s, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// A stalled IPv4 listener and an IPv6 server on the same port number. Some network stacks
// refuse the second bind for some ports, so a few port numbers may have to be tried.
struct StalledThenServing {
  std::unique_ptr<StalledListener> stalled;
  std::unique_ptr<ScriptedServer> v6;
  bool ok() const { return stalled && v6; }
};

StalledThenServing stalledThenServing() {
  StalledThenServing pair;
  for (int attempt = 0; attempt < 20; ++attempt) {
    auto stalled = std::make_unique<StalledListener>();
    if (!stalled->ok()) continue;
    auto v6 = std::make_unique<ScriptedServer>(Script("six\n").withoutWaitingForRequest(),
                                               ScriptedServer::IPv6, stalled->port());
    if (v6->ok()) {
      pair.stalled = std::move(stalled);
      pair.v6 = std::move(v6);
      return pair;
    }
  }
  return pair;
}

}  // namespace

TEST_F(SocketLayer, LookupGivesNumericAddresses) {
  EXPECT_EQ(sock::lookupHost("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(sock::lookupHost("::1"), std::vector<std::string>{"::1"});
  const auto local = sock::lookupHost("localhost");
  EXPECT_TRUE(std::find(local.begin(), local.end(), "127.0.0.1") != local.end() ||
              std::find(local.begin(), local.end(), "::1") != local.end());
  EXPECT_TRUE(sock::lookupHost("").empty());
  EXPECT_EQ(WSAGetLastError(), sock::HostNotFound);
}

TEST_F(SocketLayer, ConnectGoesOnPastARefusingAddress) {
  ScriptedServer v4(Script("four\n").withoutWaitingForRequest());
  ASSERT_TRUE(v4.ok());
  // Nothing listens on the IPv6 loopback at this port (or there is no IPv6 at all).
  const sock::Socket s = sock::connectToAddresses({"::1", "127.0.0.1"}, v4.port());
  ASSERT_NE(s, sock::INVALID_SOCKET);
  EXPECT_EQ(receiveAll(s), "four\n");
  sock::closeSocket(s);
}

TEST_F(SocketLayer, ConnectGivesUpOnAStalledAddressAndTriesTheNext) {
  const StalledThenServing pair = stalledThenServing();
  if (!pair.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  const unsigned short port = pair.v6->port();
  app().sockets.connectTimeout = std::chrono::milliseconds{100};
  EXPECT_EQ(sock::connectTo("127.0.0.1", port), sock::INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), ETIMEDOUT);
  const sock::Socket s = sock::connectToAddresses({"127.0.0.1", "::1"}, port);
  ASSERT_NE(s, sock::INVALID_SOCKET);
  EXPECT_EQ(receiveAll(s), "six\n");
  sock::closeSocket(s);
}

TEST_F(SocketLayer, CancelledConnectTriesNoFurtherAddress) {
  const StalledThenServing pair = stalledThenServing();
  if (!pair.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  int calls = 0;
  app().sockets.blockingHook = [&calls] {
    if (++calls == 2) WSACancelBlockingCall();
  };
  EXPECT_EQ(sock::connectToAddresses({"127.0.0.1", "::1"}, pair.v6->port()),
            sock::INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_EQ(pair.v6->connections(), 0u);
}

TEST_F(SocketLayer, CancelOutsideAWaitingCallIsHarmless) {
  WSACancelBlockingCall();
  EXPECT_FALSE(app().sockets.cancelRequested);
  ScriptedServer srv(Script("fine\n").withoutWaitingForRequest());
  ASSERT_TRUE(srv.ok());
  const sock::Socket s = sock::connectTo("127.0.0.1", srv.port());
  ASSERT_NE(s, sock::INVALID_SOCKET);
  EXPECT_EQ(receiveAll(s), "fine\n");
  sock::closeSocket(s);
}

// Once the program is on its way out, no call waits: not the one that was waiting, not the
// next receive of the same transfer, not a connect that starts after it.
TEST_F(SocketLayer, CancelAllFailsEveryWaitUntilCleared) {
  ScriptedServer srv(Script().hold().withoutWaitingForRequest());
  ASSERT_TRUE(srv.ok());
  const sock::Socket s = sock::connectTo("127.0.0.1", srv.port());
  ASSERT_NE(s, sock::INVALID_SOCKET);
  app().sockets.cancelAll = true;
  char buf[16];
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE("receive " + std::to_string(call));
    EXPECT_EQ(sock::recvSome(s, buf, sizeof buf), sock::SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), ECANCELED);
  }
  StalledListener stalled;
  ASSERT_TRUE(stalled.ok());
  EXPECT_EQ(sock::connectTo("127.0.0.1", stalled.port()), sock::INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  app().sockets.cancelAll = false;
  app().sockets.receiveTimeout = std::chrono::milliseconds{50};
  EXPECT_EQ(sock::recvSome(s, buf, sizeof buf), sock::SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), ETIMEDOUT) << "the cancel outlived its clearing";
  sock::closeSocket(s);
}

TEST_F(SocketLayer, SendAllDeliversEveryByteOfALargeBuffer) {
  // Far more than a socket buffer holds, so the kernel takes it in many partial sends.
  std::string data(16 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 % 251);
  ScriptedServer srv(Script().hold().withoutWaitingForRequest());
  ASSERT_TRUE(srv.ok());
  const sock::Socket s = sock::connectTo("127.0.0.1", srv.port());
  ASSERT_NE(s, sock::INVALID_SOCKET);
  EXPECT_EQ(sock::sendAll(s, data.data(), data.size()), static_cast<int>(data.size()));
  sock::closeSocket(s);
  EXPECT_TRUE(srv.request() == data);
}

TEST_F(SocketLayer, ReceiveFromAPeerThatSendsNothingTimesOut) {
  ScriptedServer srv(Script().hold().withoutWaitingForRequest());
  ASSERT_TRUE(srv.ok());
  app().sockets.receiveTimeout = std::chrono::milliseconds{50};
  const sock::Socket s = sock::connectTo("127.0.0.1", srv.port());
  ASSERT_NE(s, sock::INVALID_SOCKET);
  char buf[16];
  EXPECT_EQ(sock::recvSome(s, buf, sizeof buf), sock::SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), ETIMEDOUT);
  sock::closeSocket(s);
}

TEST_F(SocketLayer, ClosedSocketsFailCleanly) {
  char buf[4];
  EXPECT_EQ(sock::recvSome(sock::INVALID_SOCKET, buf, sizeof buf), sock::SOCKET_ERROR);
  EXPECT_EQ(sock::sendAll(sock::INVALID_SOCKET, buf, sizeof buf), sock::SOCKET_ERROR);
  sock::closeSocket(sock::INVALID_SOCKET);
}
