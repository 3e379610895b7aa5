// A program setting from the settings file (the telnet, tn3270 or image viewer program) split
// into the words of the command that is started, without a shell. The words, each quoted
// again, split into the same words; a setting without quotes or backslashes splits at its
// blanks alone; only a quote or a backslash can make a setting unreadable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/system/Process.h"

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::vector<std::string> blankSeparated(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (!isSeparator(c)) {
      word.push_back(c);
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The word in single quotes, a quote inside it closed, escaped and opened again.
std::string quoted(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view setting(reinterpret_cast<const char*>(data), size);
  const std::optional<std::vector<std::string>> words = splitCommandLine(setting);
  const bool plain = !holdsAny(setting, "'\"\\");
  if (!words) {
    require(!plain, "only a quote or a backslash makes a setting unreadable");
    return 0;
  }
  if (plain) require(*words == blankSeparated(setting), "a plain setting splits at its blanks");

  std::string again;
  for (const std::string& word : *words) again += (again.empty() ? "" : " ") + quoted(word);
  require(splitCommandLine(again) == words, "the words quoted again split into the same words");
  return 0;
}
