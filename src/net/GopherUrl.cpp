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


bool isSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The length of a URI scheme at the start of text ("http" in "http://..."), 0 when there is
// none.
std::size_t schemeLength(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return 0;
  std::size_t n = 1;
  while (n < text.size() && isSchemeChar(text[n])) ++n;
  return n < text.size() && text[n] == ':' ? n : 0;
}

// Whether a typed text names another scheme: "http://...", or "mailto:..." where what
// follows the colon is no port. "host:7070" and "host:/1/x" are hosts.
bool namesOtherScheme(std::string_view text) {
  const std::size_t n = schemeLength(text);
  if (n == 0) return false;
  const std::string_view after = text.substr(n + 1);
  if (after.starts_with("//")) return true;
  return !after.empty() && after.front() != '/' && !std::isdigit(static_cast<unsigned char>(after.front()));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Bytes an address carries as they are: RFC 3986's unreserved characters, its sub-delimiters
// and ':', '@' and '/', which a path may hold. '%', '?', '#', blanks, control bytes and every
// byte above 127 are escaped.
bool keptInAddress(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u) != 0 && u < 0x80) return true;
  return std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
}

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr char Hex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    if (keptInAddress(c)) {
      out.push_back(c);
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(Hex[u >> 4]);
    out.push_back(Hex[u & 0x0f]);
  }
}

std::variant<GopherUrl, GopherUrlError> parseAddress(std::string_view text, std::string_view shown);

}  // namespace

std::variant<GopherUrl, GopherUrlError> parseGopherUrl(std::string_view text) { return parseAddress(text, text); }

std::variant<GopherUrl, GopherUrlError> parseTypedAddress(std::string_view text) {
  const std::string_view typed = trimmed(text);
  if (startsWithScheme(typed)) return parseAddress(typed, typed);
  if (typed.empty() || namesOtherScheme(typed)) return failure("Not a gopher:// address: ", typed);
  const std::string full = std::string(Scheme) + std::string(typed);
  return parseAddress(full, typed);
}

std::optional<GopherUrl> urlOfRecord(std::string_view record) {
  const SiteRecord fields = readSiteRecord(record);
  if (fields.reach != SiteRecord::Reach::Complete || fields.type.empty()) return std::nullopt;
  GopherUrl url;
  url.type = fields.type.front();
  url.selector = std::string(fields.selector);
  url.host = std::string(fields.host);
  url.port = std::string(fields.port);
  url.title = titleFor(url);
  return url;
}

std::string gopherAddress(const GopherUrl& url) {
  std::string out(Scheme);
  if (url.host.find(':') != std::string::npos) {
    // An IPv6 address; its zone's '%' is escaped as in the address read.
    out.push_back('[');
    for (const char c : url.host) {
      if (c == '%') out.append("%25");
      else out.push_back(c);
    }
    out.push_back(']');
  } else {
    out.append(url.host);
  }
  if (url.port != DefaultPort) out.append(":").append(url.port);
  out.push_back('/');
  // The server's top menu reads best as the host alone.
  if (url.type == '1' && url.selector.empty() && !url.search) return out;
  appendEscaped(out, std::string_view(&url.type, 1));
  appendEscaped(out, url.selector);
  if (url.search) {
    out.append("%09");
    appendEscaped(out, *url.search);
  }
  return out;
}

std::optional<GopherUrl> parentMenu(const GopherUrl& url) {
  std::string_view sel = url.selector;
  // A folder's own closing slash is not a level.
  while (!sel.empty() && sel.back() == '/') sel.remove_suffix(1);
  if (url.type == '1' && sel.empty()) return std::nullopt;
  const std::size_t slash = sel.rfind('/');
  GopherUrl parent;
  parent.type = '1';
  parent.host = url.host;
  parent.port = url.port;
  // Up to and with the last slash; a selector of one part leaves only the top menu.
  if (slash != std::string_view::npos && slash > 0) parent.selector = std::string(sel.substr(0, slash + 1));
  parent.title = titleFor(parent);
  return parent;
}

namespace {

std::variant<GopherUrl, GopherUrlError> parseAddress(std::string_view text, std::string_view shown) {
  if (!startsWithScheme(text)) return failure("Not a gopher:// address: ", shown);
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
      return failure("Not a valid host name in the gopher:// address: ", shown);
    url.host = *host;
    if (!after.empty()) portPart = after.substr(1);
  } else {
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (!validHostName(host)) return failure("Not a valid host name in the gopher:// address: ", shown);
    url.host = std::string(host);
    if (colon != std::string_view::npos) portPart = authority.substr(colon + 1);
  }
  const std::optional<std::string> port = portText(portPart);
  if (!port) return failure("Not a port from 1 to 65535 in the gopher:// address: ", shown);
  url.port = *port;

  const std::optional<std::string> decoded = percentDecoded(path);
  if (!decoded) return failure("A broken %-escape in the gopher:// address: ", shown);
  std::string_view item = *decoded;
  if (!item.empty()) {
    url.type = item.front();
    if (isControlByte(url.type)) return failure("Not a gopher:// address: ", shown);
    item.remove_prefix(1);
  }
  // The selector ends at the first TAB; the search words follow it up to the next one, and a
  // Gopher+ part after that is not ours to send.
  const std::size_t tab = item.find('\t');
  const std::string_view selector = item.substr(0, tab);
  if (breaksRequestLine(selector))
    return failure("A line break or NUL in the selector of the gopher:// address: ", shown);
  if (selector.size() > limits::SelectorLen)
    return failure("A selector longer than 255 bytes in the gopher:// address: ", shown);
  url.selector = std::string(selector);
  if (tab != std::string_view::npos) {
    std::string_view words = item.substr(tab + 1);
    words = words.substr(0, words.find('\t'));
    if (breaksRequestLine(words))
      return failure("A line break or NUL in the search words of the gopher:// address: ", shown);
    if (words.size() > limits::QueryLen)
      return failure("Search words longer than 259 bytes in the gopher:// address: ", shown);
    if (!words.empty()) {
      if (!takesSearchWords(url.type))
        return failure("Search words for an item that is not a search in the gopher:// address: ", shown);
      url.search = std::string(words);
    }
  }
  url.title = titleFor(url);
  return url;
}

}  // namespace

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
