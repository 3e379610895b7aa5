#pragma once
// The menu-entry step: one Gopher menu line in, its display text and site record out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/ItemTypes.h"  // settingIsEmpty, typeTag

namespace menu {
// Characters of the item's name shown after its four-character tag.
inline constexpr std::size_t DisplayNameMax = 75;
// Characters of the line copied into the site record from its first TAB on.
inline constexpr std::size_t RecordRestMax = 299;
// Characters of a site record as stored: WordList::Add with the limit 300 keeps 299.
inline constexpr std::size_t StoredRecordMax = 299;
}  // namespace menu

struct MenuEntry {
  std::string display;  // four-character type tag and at most 75 characters of the name
  std::string record;   // type, TAB, selector, TAB, host, TAB, port (and further fields)
};

// line is as GETGOOD hands it out (LF removed, a CR before it still present). tn3270 is the
// tn3270 program setting, which decides whether 'T' items are accepted. Returns nothing for
// a line that is not listed (no tag for its type, or fewer fields than a menu item needs).
// The record holds the server's bytes unchanged up to the line's end, a CR inside the line
// included and is already cut to what the word list
// stores (at most 299 characters), so adding it with the limit 300 keeps it whole.
std::optional<MenuEntry> parseMenuLine(std::string_view line, std::string_view tn3270);
