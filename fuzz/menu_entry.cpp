// One menu line as the line reader hands it out, through the menu-entry step with and
// without a tn3270 program configured.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FuzzCheck.h"
#include "actions/SiteRequest.h"
#include "app/AppState.h"
#include "net/ItemTypes.h"
#include "net/MenuEntry.h"
#include "platform/windows/ShownText.h"
#include "platform/windows/WindowSupport.h"

namespace {

bool startsWithTag(std::string_view display) {
  for (std::string_view tag : {"[F] ", "[D] ", "[C] ", "[B] ", "[S] ", "[T] ", "[G] ", "[I] "})
    if (display.substr(0, 4) == tag) return true;
  return false;
}

void checkEntry(std::string_view line, const std::optional<MenuEntry>& entry) {
  if (!entry) return;
  line = line.substr(0, line.find('\0'));
  require(!line.empty(), "an empty line is not listed");
  std::size_t tabs = 0;
  for (const char c : line) tabs += c == '\t';
  require(tabs >= 3, "a listed line has a selector, a host and a port");

  const std::string& display = entry->display;
  require(display.size() <= 79, "a display text holds at most 79 characters");
  require(startsWithTag(display), "a display text starts with a type tag");
  require(!holdsAny(std::string_view(display).substr(4), std::string_view("\t\r\n\0", 4)),
          "a display name holds no TAB, CR, LF or NUL");

  const std::string& record = entry->record;
  require(!record.empty() && record.size() <= 299, "a record holds 1 to 299 characters");
  require(record.front() == line.front(), "a record starts with the type byte as received");
  require(!holdsAny(record, std::string_view("\n\0", 2)) && record.back() != '\r',
          "a record holds no LF or NUL and does not end in CR");
  // From its first TAB on the record holds the server's bytes unchanged.
  const std::string_view rest = line.substr(line.find('\t'));
  require(rest.substr(0, record.size() - 1) == std::string_view(record).substr(1),
          "a record keeps the line's bytes from its first TAB");

  // Opened, the entry asks for the line's own selector and names its window after itself.
  const SiteRequest request = readSiteRequest(record);
  require(request.reach != SiteRequest::Reach::NoSelector && request.type == record.front(),
          "a listed entry can be opened");
  const std::string_view selector = rest.substr(1, rest.find_first_of(std::string_view("\t\r\n\0", 4), 1) - 1);
  require(std::string_view(request.request).starts_with(selector.substr(0, site::SelectorMax)),
          "an entry asks for the selector of its line");
  // Shown in the list, no character of the name hides itself or turns the text around, and
  // each stands in a column of its own.
  const QString shown = shownServerText(display);
  require(shown.size() == decodeServerText(display).size(), "one shown character per character");
  for (const QChar c : shown) {
    const char16_t u = c.unicode();
    require(u >= 0x20 && u != 0x7f && u != 0x2028 && u != 0x2029 && !(u >= 0x202A && u <= 0x202E) &&
                !(u >= 0x2066 && u <= 0x2069),
            "an entry shows no control or direction character");
  }
  const std::string title = titleFromEntry(display);
  require(title.size() <= limits::TitleLen && std::string_view(display).substr(3).starts_with(title),
          "a window is named after its entry's name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<MenuEntry> without = parseMenuLine(line, "");
  const std::optional<MenuEntry> with = parseMenuLine(line, "x3270");
  checkEntry(line, without);
  checkEntry(line, with);

  const bool tn3270Item = !line.empty() && upperType(line.front()) == 'T';
  if (tn3270Item) {
    require(!without, "tn3270 items are not listed while no program is configured");
  } else {
    require(without.has_value() == with.has_value(),
            "the tn3270 setting decides only about tn3270 items");
    if (with)
      require(with->display == without->display && with->record == without->record,
              "the tn3270 setting changes nothing else");
  }
  return 0;
}
