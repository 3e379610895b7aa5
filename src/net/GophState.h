#pragma once
// Module storage of the socket session: one session at a time.

#include <array>
#include <cstddef>

#include "platform/SocketLayer.h"

namespace goph {
inline constexpr std::size_t LinePiece = 300;   // the line reader hands out at most this much
inline constexpr std::size_t BlockSize = 1024;  // the block reader receives at most this much
}  // namespace goph

struct GophState {
  sock::Socket SOCK = sock::INVALID_SOCKET;
  int RET = 0;
  // Line reader.
  std::array<char, goph::LinePiece + 4> Qbuf{};
  int pos = 0;
  int len = 0;
  // Block reader.
  std::array<char, goph::BlockSize> Ibuf{};
  int ilen = 0;
  int TOQILEN = 0;
  int tmp = 0;
  bool started = false;
};
