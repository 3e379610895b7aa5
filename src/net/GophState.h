#pragma once
// The socket session's own storage: one session at a time, living for the whole run. Only
// the session functions (net/goph.h) change it; tests look at it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/system/SocketLayer.h"

namespace goph {
inline constexpr std::size_t LinePiece = 300;  // the line reader hands out at most this much
// One receive of the line reader: large, so a long reply takes few system calls.
inline constexpr std::size_t LineReceive = 64 * 1024;
// One receive and one write of the block reader.
inline constexpr std::size_t BlockSize = 256 * 1024;
}  // namespace goph

struct GophState {
  sock::Socket SOCK = sock::INVALID_SOCKET;
  // Line reader: the bytes of the last receive (at most LineReceive) and how many of them
  // have been handed out. The buffers are sized on first use, not in every copy of the state.
  std::vector<char> Qbuf;
  int pos = 0;
  int len = 0;
  // Why the line reader found no more data: 0 when the server closed, else the receive error.
  int lineError = 0;
  // Block reader.
  std::vector<char> Ibuf;
  int ilen = 0;
  // Send buffer: the last request, at most limits::RequestLen characters.
  std::string TOQIBUF;
  bool started = false;
};

// The storage of the session.
GophState& gophState();

// Puts the storage back to its initial value, as at start; for tests. A socket still open is
// left to its owner.
void resetGophState();
