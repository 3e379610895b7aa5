#pragma once
// Reading a site record (type, TAB, selector, TAB, host, TAB, port, further fields) back into
// the parts of a request.

#include <string>
#include <string_view>

struct SiteRequest {
  // How far the record could be read: without all three separators nothing is opened.
  enum class Reach { NoSelector, NoHost, NoPort, Complete };
  Reach reach = Reach::NoSelector;
  char type = 0;         // the record's first character, as stored
  std::string request;   // the selector, with CR LF for the types that send it at once
  std::string host;
  std::string port;
  // The whole port field, uncut: a terminal session must not start on the first digits of a
  // port that names no port at all.
  std::string portField;
  // The selector or the host ends at a CR with more of the record after it: the server put a
  // line break inside the field. Such a selector is not sent, since a line break inside a
  // request could make the server read a second command in it.
  bool lineBreakInside = false;
};

// A field ends at NUL, CR, LF or TAB. Selector and host keep at most 255 characters, the port
// at most 5, enough for every TCP port (cutting a five-digit port would make servers on ports
// above 9999 unreachable); a longer selector or host cannot be followed by its TAB and so
// ends the record.
namespace site {
inline constexpr std::size_t SelectorMax = 255;
inline constexpr std::size_t HostMax = 255;
inline constexpr std::size_t PortMax = 5;
}  // namespace site

// Whether the request line of this type gets its CR LF now. Searches add the words first,
// binaries and images add it just before sending.
bool requestEndsAtOnce(char type);

SiteRequest readSiteRecord(std::string_view record);

// The title of a new window: the entry text after its first ']' (the whole text where there
// is none), cut to the capacity of TITLE.
std::string titleFromEntry(std::string_view entryText);
