#include "actions/Queries.h"

#include <algorithm>

std::string_view toFirstLineEnd(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\r\n", 2)));
}

std::string searchRequest(std::string_view selector, std::string_view words) {
  std::string line(selector);
  line.push_back('\t');
  const std::size_t from = line.size();
  line.append(toFirstLineEnd(words));
  // A TAB in the words would begin a further field of the request.
  std::replace(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(), '\t', ' ');
  line.append("\r\n");
  return line;
}

namespace {

bool separatesQueryWords(char c) { return c == ' ' || c == '\t'; }

bool isFieldNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool spellsReturn(std::string_view word) {
  constexpr std::string_view keyword = "return";
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((word[i] | 0x20) != keyword[i]) return false;
  return true;
}

// A word the phone-book server would read otherwise than as the name it spells: one with a
// quote or a backslash, which begin a quoted value and an escape there, and the keyword that
// ends the values and begins the list of fields to return.
bool needsQuoting(std::string_view word) {
  return word.find_first_of("\"\\") != std::string_view::npos || spellsReturn(word);
}

// The value in double quotes, a quote or backslash inside it escaped by a backslash.
void appendQuoted(std::string& line, std::string_view value) {
  line.push_back('"');
  for (const char c : value) {
    if (c == '"' || c == '\\') line.push_back('\\');
    line.push_back(c);
  }
  line.push_back('"');
}

// A word goes as typed unless the server would misread it; then it goes as a quoted value,
// and a field named before its '=' stays the field the value is looked for in.
void appendQueryWord(std::string& line, std::string_view word) {
  if (!needsQuoting(word)) {
    line.append(word);
    return;
  }
  const std::size_t eq = word.find('=');
  const std::string_view field = eq == std::string_view::npos ? std::string_view() : word.substr(0, eq);
  if (!field.empty() && std::all_of(field.begin(), field.end(), isFieldNameCharacter)) {
    line.append(word.substr(0, eq + 1));
    appendQuoted(line, word.substr(eq + 1));
    return;
  }
  appendQuoted(line, word);
}

}  // namespace

std::string csoRequest(std::string_view name) {
  std::string line("query ");
  // The blanks between the words go as typed; each word is one value of the query, so
  // nothing typed can reach into the command around it.
  const std::string_view typed = toFirstLineEnd(name);
  std::size_t pos = 0;
  while (pos < typed.size()) {
    const std::size_t start = pos;
    if (separatesQueryWords(typed[pos])) {
      while (pos < typed.size() && separatesQueryWords(typed[pos])) ++pos;
      line.append(typed.substr(start, pos - start));
      continue;
    }
    while (pos < typed.size() && !separatesQueryWords(typed[pos])) ++pos;
    appendQueryWord(line, typed.substr(start, pos - start));
  }
  line.append(" return all \n");
  return line;
}
