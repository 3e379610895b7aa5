#include "actions/Queries.h"

std::string searchRequest(std::string_view selector, std::string_view words) {
  std::string line(selector);
  line.push_back('\t');
  line.append(words);
  line.append("\r\n");
  return line;
}

std::string csoRequest(std::string_view name) {
  std::string line("query ");
  line.append(name);
  line.append(" return all \n");
  return line;
}
