// A whole CSO reply, line by line as the line reader hands it out, through the formatter and
// its closing step, the way the browser window reads it: up to the final status line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "browser/FetchText.h"

namespace {

// The lines of a reply as the line reader hands them out: cut at each LF, long lines in
// pieces of 300, NUL bytes dropped.
std::vector<std::string> replyLines(std::string_view reply) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : reply) {
    if (c == '\0') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    line.push_back(c);
    if (line.size() == 300) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Whether the line's status code (its leading digits, no sign) is 200 or more: the final
// status line of a reply.
bool isFinalStatus(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  std::string_view number = line.substr(0, digits);
  while (!number.empty() && number.front() == '0') number.remove_prefix(1);
  return number.size() > 3 || (number.size() == 3 && number >= "200");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const std::string newline(fetchtext::NewLine);
  const std::string& separator = csoSeparator();
  require(separator == std::string(115, '-') + "\r\n", "the separator is 115 hyphens and CR LF");

  std::vector<std::string> document;  // every piece put out, in order
  int currentPerson = 0;
  for (const std::string& line : replyLines(reply)) {
    const CsoStep step = formatCsoLine(line, currentPerson);
    const std::string_view shown = std::string_view(line).substr(0, fetchtext::CsoLineMax);
    int texts = 0;
    for (std::size_t i = 0; i < step.pieces.size(); ++i) {
      const std::string& piece = step.pieces[i];
      if (piece == separator || piece == newline) continue;
      ++texts;
      // Text comes from the line itself, within its first 299 characters, and is ended by
      // a line end of ours.
      require(piece.size() <= fetchtext::CsoLineMax, "a text piece holds at most 299 characters");
      require(shown.find(piece) != std::string_view::npos,
              "a text piece is a part of its reply line");
      require(i + 1 < step.pieces.size() && step.pieces[i + 1] == newline,
              "every text piece is followed by CR LF");
    }
    require(step.counted >= texts, "every text shown is counted");
    require(step.pieces.empty() || step.counted > 0, "a line that shows something counts");
    require(step.last == isFinalStatus(line), "a code of 200 or more ends the reply");
    document.insert(document.end(), step.pieces.begin(), step.pieces.end());
    if (step.last) break;
  }
  const std::vector<std::string> closing = finishCso(currentPerson);
  require(closing.size() == (currentPerson != 0 ? 1u : 0u) &&
              (closing.empty() || closing.front() == separator),
          "the last entry shown is closed by a separator");
  document.insert(document.end(), closing.begin(), closing.end());

  // Each entry is introduced by a separator and its first field follows at once; only the
  // closing separator stands at the end.
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] != separator) continue;
    if (i + 1 == document.size())
      require(!closing.empty(), "a separator ends the document only to close an entry");
    else
      require(document[i + 1] != separator, "a separator is followed by a field line");
  }
  return 0;
}
