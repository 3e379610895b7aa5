// gopher:// addresses come from the command line, from other programs through the desktop and
// from later starts: whatever one holds, it either builds a site record that item dispatch
// reads back field for field, or it is refused with a message that cannot garble the screen.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "FuzzCheck.h"
#include "actions/SiteRequest.h"
#include "app/AppState.h"
#include "net/GopherUrl.h"

namespace {

constexpr std::string_view LineEnds("\r\n\0", 3);

// Every byte escaped: the address of exactly this item, whatever its bytes.
std::string escaped(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    out += '%';
    out += Hex[u >> 4];
    out += Hex[u & 15];
  }
  return out;
}

void checkShown(std::string_view message) {
  for (const char c : message)
    require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a message holds no control character");
}

void checkParsed(const GopherUrl& url) {
  require(!url.host.empty() && url.host.size() <= 255, "a host of 1 to 255 bytes");
  require(url.host.front() != '-', "no host begins with '-'");
  require(!holdsAny(url.host, std::string_view("\t\r\n\0 /", 6)), "no TAB, line end, blank or '/' in the host");
  require(!url.port.empty() && url.port.size() <= 5 && url.port.front() != '0', "a port of 1 to 5 digits");
  unsigned long port = 0;
  for (const char c : url.port) {
    require(c >= '0' && c <= '9', "the port is decimal");
    port = port * 10 + static_cast<unsigned long>(c - '0');
  }
  require(port >= 1 && port <= 65535, "the port is a TCP port");
  require(static_cast<unsigned char>(url.type) >= 0x20 && url.type != 0x7f, "the type is no control character");
  require(!holdsAny(url.selector, LineEnds) && url.selector.find('\t') == std::string::npos,
          "the selector holds no TAB, CR, LF or NUL");
  require(url.selector.size() <= limits::SelectorLen, "the selector fits a request");
  if (url.search) {
    require(url.type == '7' || url.type == '2', "only a search or CSO item takes words");
    require(!url.search->empty() && url.search->size() <= limits::QueryLen, "words fit a request");
    require(!holdsAny(*url.search, LineEnds) && url.search->find('\t') == std::string::npos,
            "the words hold no TAB, CR, LF or NUL");
  }
  require(url.title.size() <= limits::TitleLen, "the title fits its window");

  // Item dispatch reads the record back into exactly the address's fields.
  const SiteRequest r = readSiteRecord(siteRecord(url));
  require(r.reach == SiteRequest::Reach::Complete, "the record is complete");
  require(r.type == url.type && r.host == url.host && r.port == url.port, "type, host and port read back");
  std::string_view request = r.request;
  if (requestEndsAtOnce(r.type)) request.remove_suffix(2);
  require(request == url.selector, "the selector reads back");

  // The same item written with every byte escaped is the same item.
  std::string again = "gopher://" + (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host);
  if (const std::size_t zone = again.find('%'); zone != std::string::npos) again.insert(zone + 1, "25");
  again += ":" + url.port + "/" + escaped(std::string(1, url.type) + url.selector);
  if (url.search) again += "%09" + escaped(*url.search);
  const auto reparsed = parseGopherUrl(again);
  require(std::holds_alternative<GopherUrl>(reparsed), "the escaped form is an address too");
  const GopherUrl& same = std::get<GopherUrl>(reparsed);
  require(siteRecord(same) == siteRecord(url) && same.search == url.search && same.title == url.title,
          "the escaped form names the same item");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = parseGopherUrl(text);
  if (const auto* url = std::get_if<GopherUrl>(&parsed)) {
    checkParsed(*url);
  } else {
    const std::string& message = std::get<GopherUrlError>(parsed).message;
    checkShown(message);
    require(message.size() <= 100 + 200 + 3, "a message names only the start of a long address");
  }
  checkShown(shownAddress(text));
  return 0;
}
