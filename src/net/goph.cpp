#include "net/goph.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/AppState.h"
#include "net/GophState.h"
#include "platform/system/SocketLayer.h"

namespace {

GophState& state() { return gophState(); }

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t bytesBetween(const char* from, const char* to) {
  return static_cast<std::size_t>(to - from);
}

}  // namespace

GophState& gophState() {
  static GophState storage;
  return storage;
}

void resetGophState() { gophState() = GophState{}; }

int WINALLOC() {
  // POSIX sockets need no start-up; sends never raise SIGPIPE (MSG_NOSIGNAL).
  state().started = true;
  return 0;
}

void WINFREE() { state().started = false; }

unsigned short portNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Kept modulo 2^16 as it grows: the low 16 bits of the whole number, however long it is.
  unsigned value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = (value * 10u + static_cast<unsigned>(text[i] - '0')) & 0xFFFFu;
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<unsigned short>(value);
}

int CONTACTQI(const std::string& newhost, const std::string& newport) {
  GophState& g = state();
  // A call from inside the blocking hook would take the socket from under the waiting call.
  if (app().sockets.inBlockingCall) {
    app().sockets.lastError = EBUSY;
    return 0;
  }
  if (g.SOCK != sock::INVALID_SOCKET) {
    // The previous session was never closed; do not leak its socket.
    sock::closeSocket(g.SOCK);
    g.SOCK = sock::INVALID_SOCKET;
  }
  // Bytes an earlier caller left unread belong to the earlier reply.
  g.pos = 0;
  g.len = 0;
  g.lineError = 0;
  g.SOCK = sock::connectTo(newhost, portNumber(newport));
  return g.SOCK != sock::INVALID_SOCKET ? 1 : 0;
}

int DOOTHER(const std::string& inputLine) {
  GophState& g = state();
  // A request is never cut: a cut selector would fetch some other item.
  if (inputLine.size() > limits::RequestLen) {
    app().sockets.lastError = EMSGSIZE;
    return 0;
  }
  if (g.SOCK == sock::INVALID_SOCKET) {
    app().sockets.lastError = ENOTCONN;
    return 0;
  }
  g.TOQIBUF.assign(inputLine);
  return sock::sendAll(g.SOCK, g.TOQIBUF.data(), g.TOQIBUF.size()) == sock::SOCKET_ERROR ? 0 : 1;
}

int lineReceiveError() { return state().lineError; }

int GETGOOD(std::string& theString) {
  GophState& g = state();
  theString.clear();
  if (g.Qbuf.size() < goph::LineReceive) g.Qbuf.resize(goph::LineReceive);
  for (;;) {
    if (g.pos >= g.len) {
      g.pos = 0;
      g.len = 0;
      const int got = sock::recvSome(g.SOCK, g.Qbuf.data(), g.Qbuf.size());
      if (got == sock::SOCKET_ERROR) {
        theString.clear();
        g.lineError = WSAGetLastError();
        return 0;
      }
      // The server closed: text after the last LF is still a line of the reply.
      if (got == 0) return theString.empty() ? 0 : 1;
      g.len = got;
    }
    const char* const base = g.Qbuf.data();
    const char* p = base + g.pos;
    // Only as far as the piece can still grow: a line without LF costs no search beyond it.
    const std::size_t room = goph::LinePiece - theString.size();
    const char* const window = p + std::min(room, bytesBetween(p, base + g.len));
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', bytesBetween(p, window)));
    const char* const stop = lf != nullptr ? lf : window;
    while (p < stop) {
      // A NUL would end the text as a C string; drop it and keep what follows.
      const auto* nul = static_cast<const char*>(std::memchr(p, '\0', bytesBetween(p, stop)));
      const char* const runEnd = nul != nullptr ? nul : stop;
      theString.append(p, runEnd);
      p = nul != nullptr ? nul + 1 : stop;
    }
    if (lf != nullptr) {
      g.pos = static_cast<int>(lf + 1 - base);
      return 1;
    }
    g.pos = static_cast<int>(p - base);
    // A full piece: what follows, even an LF, begins the next one.
    if (theString.size() == goph::LinePiece) return 1;
  }
}

int GETIMG(std::FILE* f, int* receiveError) {
  GophState& g = state();
  if (g.Ibuf.size() < goph::BlockSize) g.Ibuf.resize(goph::BlockSize);
  g.ilen = sock::recvSome(g.SOCK, g.Ibuf.data(), g.Ibuf.size());
  if (g.ilen == sock::SOCKET_ERROR) {
    if (receiveError != nullptr) *receiveError = WSAGetLastError();
    return 0;
  }
  if (g.ilen == 0) return 0;
  // A block the file refuses (a full disk) ends the transfer; the caller finds the error on f.
  if (f != nullptr && std::fwrite(g.Ibuf.data(), static_cast<std::size_t>(g.ilen), 1, f) != 1) return 0;
  return 1;
}

int DOQUIT() {
  GophState& g = state();
  sock::closeSocket(g.SOCK);
  g.SOCK = sock::INVALID_SOCKET;
  return 1;
}
