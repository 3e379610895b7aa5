// The line reader over a real loopback connection, the reply arriving in chunks whose sizes
// the input chooses too, some larger than one receive of the reader. The pieces it hands out,
// put back together where it split them (at an LF, or after 300 characters), must give back
// the reply without its NUL bytes, in order.

#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <linux/sockios.h>

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "FuzzCheck.h"
#include "app/AppState.h"
#include "net/GophState.h"
#include "net/goph.h"
#include "support/ReservedPort.h"

namespace {

constexpr std::size_t Piece = 300;
// Replies up to a few receives of the reader long.
constexpr std::size_t ReplyMax = 256 * 1024;

// The listening socket on 127.0.0.1 that every run connects to.
int listener(unsigned short& port) {
  static int fd = -1;
  static unsigned short bound = 0;
  if (fd < 0) {
    ReservedPort reserved;
    fd = reserved.listenAndHandOver(4);
    require(fd >= 0, "a loopback listener");
    bound = reserved.port();
  }
  port = bound;
  return fd;
}

// Sends each chunk only once the reader has taken every byte of the one before, so no
// receive ever gets bytes of two chunks; then closes.
void serve(int server, int reader, const std::vector<std::string>& chunks) {
  for (const std::string& chunk : chunks) {
    if (::send(server, chunk.data(), chunk.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(chunk.size()))
      break;
    for (;;) {
      int unacked = 0;
      int unread = 0;
      if (::ioctl(server, SIOCOUTQ, &unacked) != 0 || ::ioctl(reader, FIONREAD, &unread) != 0)
        break;
      if (unacked == 0 && unread == 0) break;
      std::this_thread::yield();
    }
  }
  ::shutdown(server, SHUT_RDWR);
  ::close(server);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> chunks;
  std::string reply;
  // Now and then a reply with one chunk larger than a receive of the reader: a short pattern
  // repeated. Only now and then: such a reply takes as long as a few dozen others.
  bool largeToCome = in.ConsumeIntegralInRange<int>(0, 31) == 0;
  while (in.remaining_bytes() > 0 && reply.size() < ReplyMax) {
    const bool large = largeToCome && in.ConsumeBool();
    largeToCome = largeToCome && !large;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 2 * Piece + 100);
    std::string chunk = in.ConsumeBytesAsString(n);
    if (large && !chunk.empty()) {
      const std::size_t size = in.ConsumeIntegralInRange<std::size_t>(60 * 1024, 80 * 1024);
      while (chunk.size() < size) chunk += chunk.substr(0, size - chunk.size());
    }
    reply += chunk;
    chunks.push_back(std::move(chunk));
  }

  unsigned short port = 0;
  const int listening = listener(port);
  // A broken reader fails the run instead of hanging it.
  app().sockets.receiveTimeout = std::chrono::seconds{10};
  require(CONTACTQI("127.0.0.1", std::to_string(port)) == 1, "the reader connects");
  const int server = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  require(server >= 0, "the connection is accepted");
  const int one = 1;
  ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread writer(serve, server, gophState().SOCK, std::cref(chunks));

  std::vector<std::string> pieces;
  std::string piece;
  while (GETGOOD(piece) == 1) {
    require(pieces.size() <= reply.size(), "the reader ends");
    pieces.push_back(piece);
  }
  writer.join();
  DOQUIT();

  std::string expected;
  for (const char c : reply)
    if (c != '\0') expected.push_back(c);
  std::string joined;
  for (const std::string& p : pieces) {
    require(p.size() <= Piece, "no piece is longer than 300 characters");
    require(p.find('\n') == std::string::npos && p.find('\0') == std::string::npos,
            "no piece holds an LF or a NUL");
    joined += p;
    // A piece shorter than 300 characters was ended by an LF, but for text after the last
    // LF that the server's close ended.
    if (p.size() < Piece) joined += '\n';
  }
  if (!pieces.empty() && pieces.back().size() < Piece &&
      (expected.empty() || expected.back() != '\n'))
    joined.pop_back();
  require(joined == expected, "the pieces put together give back the reply");
  return 0;
}
