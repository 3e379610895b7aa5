#include "Payloads.h"

#include <array>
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
