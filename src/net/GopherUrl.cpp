#include "net/GopherUrl.h"

#include <algorithm>
#include <cctype>

#include "app/Limits.h"
#include "net/SiteRecord.h"
#include "platform/system/TextCut.h"

namespace {

constexpr std::string_view Scheme = "gopher://";
constexpr std::string_view DefaultPort = "70";
// A host name longer than this cannot be a DNS name, and the site record's host field keeps
// no more.
constexpr std::size_t HostMax = 255;
// Enough of an address to recognise it in a message box.
constexpr std::size_t ShownMax = 200;

bool isHostNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; }

bool isZoneChar(char c) { return isHostNameChar(c) || c == '~'; }

// A host name, or an IPv4 address in dotted form. It may not begin with '-' (it would read as
// an option to a telnet program) nor with '.'.
bool validHostName(std::string_view host) {
  if (host.empty() || host.size() > HostMax) return false;
  if (host.front() == '-' || host.front() == '.') return false;
  return std::all_of(host.begin(), host.end(), isHostNameChar);
}

// The inside of "[...]": an IPv6 address, optionally with a zone ("fe80::1%25eth0"). Whether
// the address itself is well formed the resolver decides, as for every other host.
std::optional<std::string> ipv6Host(std::string_view inside) {
  std::string_view zone;
  if (const std::size_t pct = inside.find('%'); pct != std::string_view::npos) {
    if (inside.substr(pct, 3) != "%25") return std::nullopt;
    zone = inside.substr(pct + 3);
    inside = inside.substr(0, pct);
    if (zone.empty() || !std::all_of(zone.begin(), zone.end(), isZoneChar)) return std::nullopt;
  }
  if (inside.find(':') == std::string_view::npos) return std::nullopt;
  if (!std::all_of(inside.begin(), inside.end(), isIpv6Char)) return std::nullopt;
  std::string host(inside);
  if (!zone.empty()) host.append("%").append(zone);
  if (host.size() > HostMax) return std::nullopt;
  return host;
}

// The port as decimal text, 70 when empty; nothing when it is not a TCP port.
std::optional<std::string> portText(std::string_view text) {
  if (text.empty()) return std::string(DefaultPort);
  unsigned long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return std::to_string(value);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

bool breaksRequestLine(std::string_view field) {
  return field.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool startsWithScheme(std::string_view text) {
  if (text.size() < Scheme.size()) return false;
  for (std::size_t i = 0; i < Scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != Scheme[i]) return false;
  return true;
}

std::string titleFor(const GopherUrl& url) {
  std::string_view sel = url.selector;
  while (!sel.empty() && sel.back() == '/') sel.remove_suffix(1);
  const std::size_t slash = sel.rfind('/');
  std::string_view last = slash == std::string_view::npos ? sel : sel.substr(slash + 1);
  if (last.empty()) last = url.host;
  return std::string(last.substr(0, utf8CutPoint(last, limits::TitleLen)));
}

GopherUrlError failure(std::string_view why, std::string_view text) {
  return GopherUrlError{std::string(why) + shownAddress(text)};
}

bool takesSearchWords(char type) { return type == '7' || type == '2'; }

}  // namespace

std::variant<GopherUrl, GopherUrlError> parseGopherUrl(std::string_view text) {
  if (!startsWithScheme(text)) return failure("Not a gopher:// address: ", text);
  const std::string_view rest = text.substr(Scheme.size());
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);

  GopherUrl url;
  std::string_view portPart;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    std::optional<std::string> host;
    if (close != std::string_view::npos) host = ipv6Host(authority.substr(1, close - 1));
    const std::string_view after = close == std::string_view::npos ? std::string_view() : authority.substr(close + 1);
    if (!host || (!after.empty() && after.front() != ':'))
      return failure("Not a valid host name in the gopher:// address: ", text);
    url.host = *host;
    if (!after.empty()) portPart = after.substr(1);
  } else {
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (!validHostName(host)) return failure("Not a valid host name in the gopher:// address: ", text);
    url.host = std::string(host);
    if (colon != std::string_view::npos) portPart = authority.substr(colon + 1);
  }
  const std::optional<std::string> port = portText(portPart);
  if (!port) return failure("Not a port from 1 to 65535 in the gopher:// address: ", text);
  url.port = *port;

  const std::optional<std::string> decoded = percentDecoded(path);
  if (!decoded) return failure("A broken %-escape in the gopher:// address: ", text);
  std::string_view item = *decoded;
  if (!item.empty()) {
    url.type = item.front();
    if (isControlByte(url.type)) return failure("Not a gopher:// address: ", text);
    item.remove_prefix(1);
  }
  // The selector ends at the first TAB; the search words follow it up to the next one, and a
  // Gopher+ part after that is not ours to send.
  const std::size_t tab = item.find('\t');
  const std::string_view selector = item.substr(0, tab);
  if (breaksRequestLine(selector))
    return failure("A line break or NUL in the selector of the gopher:// address: ", text);
  if (selector.size() > limits::SelectorLen)
    return failure("A selector longer than 255 bytes in the gopher:// address: ", text);
  url.selector = std::string(selector);
  if (tab != std::string_view::npos) {
    std::string_view words = item.substr(tab + 1);
    words = words.substr(0, words.find('\t'));
    if (breaksRequestLine(words))
      return failure("A line break or NUL in the search words of the gopher:// address: ", text);
    if (words.size() > limits::QueryLen)
      return failure("Search words longer than 259 bytes in the gopher:// address: ", text);
    if (!words.empty()) {
      if (!takesSearchWords(url.type))
        return failure("Search words for an item that is not a search in the gopher:// address: ", text);
      url.search = std::string(words);
    }
  }
  url.title = titleFor(url);
  return url;
}

std::string siteRecord(const GopherUrl& url) {
  return writeSiteRecord({std::string_view(&url.type, 1), url.selector, url.host, url.port});
}

std::string shownAddress(std::string_view text) {
  const std::size_t cut = utf8CutPoint(text, ShownMax);
  std::string shown(text.substr(0, cut));
  for (char& c : shown)
    if (isControlByte(c)) c = '?';
  if (cut < text.size()) shown.append("\xE2\x80\xA6");  // an ellipsis
  return shown;
}
