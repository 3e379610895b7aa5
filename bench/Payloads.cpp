#include "Payloads.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {
constexpr std::array<const char*, 16> Words = {
    "gopher", "menu",   "selector", "server", "client", "document", "thread", "skein",
    "burrow", "tunnel", "protocol", "line",   "host",   "port",     "item",   "search"};
}

std::string makeDocument(std::size_t bytes) {
  std::string doc;
  doc.reserve(bytes + 128);
  unsigned seed = 1993;
  char number[16];
  for (unsigned n = 1; doc.size() < bytes; ++n) {
    std::snprintf(number, sizeof number, "%07u ", n);
    doc += number;
    for (int w = 0; w < 9; ++w) {
      seed = seed * 1103515245u + 12345u;
      doc += ' ';
      doc += Words[(seed >> 16) % Words.size()];
    }
    doc += "\r\n";
  }
  doc += ".\r\n";
  return doc;
}

std::string makeMenu(std::size_t entries, const std::string& host, const std::string& port) {
  std::string menu;
  menu.reserve(entries * 72);
  char line[128];
  for (std::size_t i = 1; i <= entries; ++i) {
    std::snprintf(line, sizeof line, "0Entry %06zu of the long menu\t/long/%06zu.txt\t", i, i);
    menu += line;
    menu += host;
    menu += '\t';
    menu += port;
    menu += "\r\n";
  }
  menu += ".\r\n";
  return menu;
}

std::string makeBinary(std::size_t bytes) {
  std::string data(bytes, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (char& c : data) {
    // xorshift: cheap, and no run of equal bytes that a file system might shortcut
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 56);
  }
  return data;
}
