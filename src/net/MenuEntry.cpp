#include "net/MenuEntry.h"

namespace {

bool endsField(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// Where the cut at `limit` bytes falls inside a UTF-8 sequence that would be complete
// without the cut, moves the cut back to the start of that sequence. A name split in the
// middle of a character would no longer be valid UTF-8, and the list would then show the
// whole name as Latin-1.
std::size_t utf8SafeCut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto isContinuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
  if (!isContinuation(limit)) return limit;  // the cut falls between two characters
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    if (isContinuation(limit - back)) continue;
    const unsigned char lead = byte(limit - back);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length <= back) return limit;  // no sequence of ours spans the cut
    // Only a sequence that really completes past the cut counts; stray bytes are cut as bytes.
    for (std::size_t i = limit; i < limit - back + length; ++i)
      if (i >= text.size() || !isContinuation(i)) return limit;
    return limit - back;
  }
  return limit;
}

}  // namespace

std::optional<MenuEntry> parseMenuLine(std::string_view line, std::string_view tn3270) {
  // The line is a C string to the rest of the program: nothing after a NUL belongs to it.
  line = line.substr(0, line.find('\0'));
  if (line.empty()) return std::nullopt;

  // A menu item needs a selector (may be empty), a host and a port, each after a TAB; a
  // host or a port that is missing altogether makes the item unreachable.
  const std::size_t tab1 = line.find('\t');
  if (tab1 == std::string_view::npos) return std::nullopt;
  const std::size_t tab2 = line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return std::nullopt;
  if (tab2 + 1 < line.size() && endsField(line[tab2 + 1])) return std::nullopt;
  const std::size_t tab3 = line.find('\t', tab2 + 1);
  if (tab3 == std::string_view::npos) return std::nullopt;
  // A port at the very end of the line, even an empty one, is accepted: servers that end
  // lines with LF alone leave nothing after it.
  if (tab3 + 1 < line.size() && endsField(line[tab3 + 1])) return std::nullopt;

  const char type = line.front();
  const char* tag = typeTag(type, tn3270);
  if (!tag) return std::nullopt;

  MenuEntry entry;
  std::string_view name = line.substr(1);
  name = name.substr(0, name.find_first_of(std::string_view("\t\r\n", 3)));
  entry.display = tag;
  entry.display.append(name.substr(0, utf8SafeCut(name, menu::DisplayNameMax)));

  // The record keeps the type as received and the server's bytes unchanged, so the item's
  // selector reaches the server again exactly as it came.
  std::string_view rest = line.substr(tab1);
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\n", 2)));
  rest = rest.substr(0, menu::RecordRestMax);
  entry.record.reserve(1 + rest.size());
  entry.record.push_back(type);
  entry.record.append(rest);
  if (entry.record.size() > menu::StoredRecordMax) entry.record.resize(menu::StoredRecordMax);
  return entry;
}
