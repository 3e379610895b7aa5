#include "net/MenuEntry.h"

#include "net/SiteRecord.h"
#include "platform/system/TextCut.h"

namespace {

// A field of a menu line ends at TAB or at the line's end; the line was cut at a NUL before.
bool endsMenuField(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// The text before the first character that `ends` accepts. One pass over the text: a
// find_first_of would search the set once per character, and menus are long.
template <typename Ends>
std::string_view upTo(std::string_view text, Ends ends) {
  std::size_t i = 0;
  while (i < text.size() && !ends(text[i])) ++i;
  return text.substr(0, i);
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
  if (tab2 + 1 < line.size() && endsMenuField(line[tab2 + 1])) return std::nullopt;
  const std::size_t tab3 = line.find('\t', tab2 + 1);
  if (tab3 == std::string_view::npos) return std::nullopt;
  // A port at the very end of the line, even an empty one, is accepted: servers that end
  // lines with LF alone leave nothing after it.
  if (tab3 + 1 < line.size() && endsMenuField(line[tab3 + 1])) return std::nullopt;

  const char type = line.front();
  const char* tag = typeTag(type, tn3270);
  if (!tag) return std::nullopt;

  MenuEntry entry;
  std::string_view name = line.substr(1);
  name = upTo(name, endsMenuField);
  entry.display = tag;
  entry.display.append(name.substr(0, utf8CutPoint(name, menu::DisplayNameMax)));

  // The record keeps the type as received and the server's bytes unchanged, so the item's
  // selector reaches the server again exactly as it came. It ends with the line: a CR the
  // server put inside a field stays, so that opening the entry can tell the user why such a
  // selector or host cannot be asked for. CRs at its end end the line, wherever it was cut.
  std::string_view rest = line.substr(tab1);
  rest = upTo(rest, [](char c) { return c == '\n'; });
  SiteRecord fields = readSiteRecord(rest.substr(0, menu::RecordRestMax));
  fields.type = line.substr(0, 1);
  entry.record = writeSiteRecord(fields);
  if (entry.record.size() > menu::StoredRecordMax) entry.record.resize(menu::StoredRecordMax);
  while (entry.record.back() == '\r') entry.record.pop_back();
  return entry;
}
