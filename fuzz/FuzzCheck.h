#pragma once
// What every fuzz target uses to state what must hold besides "no crash": a broken rule stops
// the run with its text, so libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

inline void require(bool holds, const char* rule) {
  if (holds) return;
  std::fprintf(stderr, "rule broken: %s\n", rule);
  std::abort();
}

inline bool isControlOrBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7f;
}

inline bool holdsAny(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}
