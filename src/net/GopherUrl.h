#pragma once
// gopher:// addresses (RFC 4266) as given on the command line or by the desktop: read into
// the site record that a menu entry for the same item would have, so that opening the
// address is opening that entry.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct GopherUrl {
  char type = '1';
  std::string selector;  // percent-decoded bytes
  std::string host;      // an IPv6 address without its brackets
  std::string port;      // decimal, 70 when the address names none
  // The words after the first %09, for a search or CSO item; they are sent without asking.
  std::optional<std::string> search;
  // The new window's title: the selector's last part, or the host for a root menu.
  std::string title;
};

// Why an address cannot be opened: the text for the user, naming the address.
struct GopherUrlError {
  std::string message;
};

std::variant<GopherUrl, GopherUrlError> parseGopherUrl(std::string_view text);

// What people type into an address bar: a gopher:// address, or one without the scheme, which
// is then assumed ("host", "host:port", "host/1/path", "[::1]:7070/0/x"). Blanks around it do
// not count. Another scheme ("http://...", "mailto:...") is refused like a bad address; the
// message names the text as typed.
std::variant<GopherUrl, GopherUrlError> parseTypedAddress(std::string_view text);

// The item a site record names (its type, selector, host and port; further fields and a
// bookmark's line end are not part of it); nothing when the record has fewer fields.
std::optional<GopherUrl> urlOfRecord(std::string_view record);

// The item's gopher:// address: escaped so that reading it gives the same item, the port
// left out when it is 70, the server's top menu as the host and a slash alone.
std::string gopherAddress(const GopherUrl& url);

// The menu one level up from the item: the same server, type 1, the selector up to and with
// its last '/' (the top menu for a selector of one part). Nothing for the top menu itself.
std::optional<GopherUrl> parentMenu(const GopherUrl& url);

// The site record for the item: type, TAB, selector, TAB, host, TAB, port.
std::string siteRecord(const GopherUrl& url);

// How an address appears inside a message: long ones cut, control characters as '?', so a
// hostile argument cannot fill the screen or hide part of the text.
std::string shownAddress(std::string_view text);
