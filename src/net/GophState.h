#pragma once
// Module storage of the socket session: one session at a time.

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
  int RET = 0;  // result of the last connect: 0 connected, SOCKET_ERROR failed
  // Line reader: the bytes of the last receive (at most LineReceive) and how many of them
  // have been handed out. The buffers are sized on first use, not in every copy of the state.
  std::vector<char> Qbuf;
  int pos = 0;
  int len = 0;
  // Block reader.
  std::vector<char> Ibuf;
  int ilen = 0;
  // Send buffer: the last request, at most limits::RequestLen characters.
  std::string TOQIBUF;
  int TOQILEN = 0;
  int tmp = 0;  // result of the last send
  bool started = false;
};
