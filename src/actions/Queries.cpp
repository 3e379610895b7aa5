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

std::string csoRequest(std::string_view name) {
  std::string line("query ");
  line.append(toFirstLineEnd(name));
  line.append(" return all \n");
  return line;
}
