#pragma once
// The menu-entry step: one Gopher menu line in, its display text and site record out.

#include <optional>
#include <string>
#include <string_view>

struct MenuEntry {
  std::string display;  // four-character type tag and at most 75 characters of the name
  std::string record;   // type, TAB, selector, TAB, host, TAB, port (and further fields)
};

// line is as GETGOOD hands it out (LF removed, a CR before it still present). tn3270 is the
// tn3270 program setting, which decides whether 'T' items are accepted.
std::optional<MenuEntry> parseMenuLine(std::string_view line, std::string_view tn3270);

// A text setting counts as empty when its first character is NUL, a blank, CR or LF.
bool settingIsEmpty(std::string_view s);
