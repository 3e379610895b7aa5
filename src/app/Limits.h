#pragma once
// Capacities of the texts the windows hand each other, in characters. A setting or a request
// part longer than its capacity is cut (or refused, where a cut would change what is asked).

#include <cstddef>

namespace limits {
inline constexpr std::size_t HostLen = 259;      // GOPHHOST, HOST, GOPHWKDR
inline constexpr std::size_t PortLen = 9;        // GOPHPORT, PORT
inline constexpr std::size_t ProgramLen = 259;   // GOPHTELN, GOPHT327, GOPHGRPH
inline constexpr std::size_t TitleLen = 99;      // TITLE
inline constexpr std::size_t SelectorLen = 255;  // longest selector a request carries
inline constexpr std::size_t QueryLen = 259;     // longest search words / CSO name typed
// The longest request line built: selector, TAB, search words, CR LF.
inline constexpr std::size_t RequestLen = SelectorLen + 1 + QueryLen + 2;
inline constexpr std::size_t MemSaveFlush = 3584;  // overflow text is appended past this size
inline constexpr std::size_t SiteRecordMax = 300;  // WordList::Add limit for site records
}  // namespace limits
