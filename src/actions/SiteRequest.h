#pragma once
// A site record (net/SiteRecord.h) read back into the parts of a request, each kept to what a
// request can carry.

#include <string>
#include <string_view>

#include "net/SiteRecord.h"

struct SiteRequest {
  // How far the record could be read: without all three separators nothing is opened.
  using Reach = SiteRecord::Reach;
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

// Selector and host keep at most 255 characters, the port at most 5, enough for every TCP port
// (cutting a five-digit port would make servers on ports above 9999 unreachable); a longer
// selector or host is taken as the end of the record, so nothing behind it is read.
namespace site {
inline constexpr std::size_t SelectorMax = 255;
inline constexpr std::size_t HostMax = 255;
inline constexpr std::size_t PortMax = 5;
}  // namespace site

// Whether the request line of this type gets its CR LF now. Searches add the words first,
// binaries and images add it just before sending.
bool requestEndsAtOnce(char type);

SiteRequest readSiteRequest(std::string_view record);

// The title of a new window: the entry text after its first ']' (the whole text where there
// is none), cut to the capacity of TITLE.
std::string titleFromEntry(std::string_view entryText);
