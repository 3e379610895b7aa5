#pragma once
// Module storage of the socket session: one session at a time.

#include <array>
#include <cstddef>
#include <string>

#include "platform/SocketLayer.h"

namespace goph {
inline constexpr std::size_t LinePiece = 300;   // the line reader hands out at most this much
inline constexpr std::size_t BlockSize = 1024;  // the block reader receives at most this much
}  // namespace goph

struct GophState {
  sock::Socket SOCK = sock::INVALID_SOCKET;
  int RET = 0;  // result of the last connect: 0 connected, SOCKET_ERROR failed
  // Line reader: the bytes of the last receive (at most LinePiece) and how many of them
  // have been handed out.
  std::array<char, goph::LinePiece + 4> Qbuf{};
  int pos = 0;
  int len = 0;
  // Block reader.
  std::array<char, goph::BlockSize> Ibuf{};
  int ilen = 0;
  // Send buffer: the last request, at most limits::RequestLen characters.
  std::string TOQIBUF;
  int TOQILEN = 0;
  int tmp = 0;  // result of the last send
  bool started = false;
};
