#pragma once
// The replies the benchmarks fetch: a large text document and a long menu, in the form a
// Gopher server sends them (CR LF line ends, the end mark last).

#include <cstddef>
#include <string>

// A text document of at least `bytes` bytes: numbered lines of words, about 70 characters.
std::string makeDocument(std::size_t bytes);

// A menu of `entries` text items on host:port.
std::string makeMenu(std::size_t entries, const std::string& host, const std::string& port);

// `bytes` bytes of every value, as a compressed archive would hold them: no line structure.
std::string makeBinary(std::size_t bytes);
