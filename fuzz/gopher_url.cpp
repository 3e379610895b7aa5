// gopher:// addresses as a desktop or another start of the program hands them over: the
// input is read as one address, and, cut at its NUL bytes, as a whole command line. An
// address read is one the rest of the program can open as it stands: its site record reads
// back into the same request, it can go to a terminal program, and written out again it
// reads as the same address. One refused is named in its message, harmlessly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FuzzCheck.h"
#include "actions/SiteRequest.h"
#include "actions/Telnet.h"
#include "app/CommandLine.h"
#include "app/Limits.h"
#include "net/GopherUrl.h"

namespace {

const std::string_view RequestBreaks("\t\r\n\0", 4);

// The address written out again: every byte of the path escaped, an IPv6 host in brackets.
std::string writtenOut(const GopherUrl& url) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string path(1, url.type);
  path += url.selector;
  if (url.search) path += "\t" + *url.search;
  std::string host = url.host;
  if (host.find(':') != std::string::npos) {
    if (const std::size_t zone = host.find('%'); zone != std::string::npos)
      host.insert(zone + 1, "25");
    host = "[" + host + "]";
  }
  std::string out = "gopher://" + host + ":" + url.port + "/";
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    out += '%';
    out += Hex[u >> 4];
    out += Hex[u & 15];
  }
  return out;
}

void checkShown(std::string_view text, const std::string& message) {
  const std::string shown = shownAddress(text);
  require(message.size() >= shown.size() &&
              std::string_view(message).substr(message.size() - shown.size()) == shown,
          "a refusal ends with the address as shown");
  require(shown.size() <= 200 + 3, "an address is shown in at most 200 bytes and an ellipsis");
  for (const char c : shown) require(!isControlOrBlank(c) || c == ' ', "no control character is shown");
}

void checkAddress(std::string_view text) {
  const auto parsed = parseGopherUrl(text);
  if (const auto* bad = std::get_if<GopherUrlError>(&parsed)) {
    checkShown(text, bad->message);
    return;
  }
  const GopherUrl& url = std::get<GopherUrl>(parsed);
  require(!isControlOrBlank(url.type) || url.type == ' ', "the type is no control character");
  require(!url.host.empty() && url.host.size() <= site::HostMax && url.host.front() != '-' &&
              !holdsAny(url.host, RequestBreaks) && url.host.find(' ') == std::string::npos,
          "the host is a name a request can use");
  require(url.selector.size() <= limits::SelectorLen && !holdsAny(url.selector, RequestBreaks),
          "the selector fits one request line");
  std::size_t port = 0;
  for (const char c : url.port) {
    require(c >= '0' && c <= '9', "the port is decimal");
    port = port * 10 + static_cast<std::size_t>(c - '0');
  }
  require(!url.port.empty() && url.port.front() != '0' && port >= 1 && port <= 65535,
          "the port is one from 1 to 65535, written without leading zeros");
  if (url.search) {
    require(url.type == '7' || url.type == '2', "only a search or a CSO item takes words");
    require(!url.search->empty() && url.search->size() <= limits::QueryLen &&
                !holdsAny(*url.search, RequestBreaks),
            "the search words fit one request line");
  }
  require(url.title.size() <= limits::TitleLen, "the title fits the window's title");
  std::string_view last = url.selector;
  while (!last.empty() && last.back() == '/') last.remove_suffix(1);
  last.remove_prefix(last.rfind('/') == std::string_view::npos ? 0 : last.rfind('/') + 1);
  if (last.empty()) last = url.host;
  require(last.starts_with(url.title), "the title is the start of the selector's last part");

  // Opening the address is opening the menu entry for the item.
  const SiteRequest r = readSiteRequest(siteRecord(url));
  require(r.reach == SiteRequest::Reach::Complete && r.type == url.type && r.host == url.host &&
              r.port == url.port,
          "the site record reads back into the address's host and port");
  require(r.request == url.selector + (requestEndsAtOnce(url.type) ? "\r\n" : ""),
          "the site record reads back into the address's selector");
  require(telnetArguments(url.host, url.port).has_value(),
          "a terminal program can be given the host and port");

  const auto again = parseGopherUrl(writtenOut(url));
  const auto* same = std::get_if<GopherUrl>(&again);
  require(same != nullptr && same->type == url.type && same->selector == url.selector &&
              same->host == url.host && same->port == url.port && same->search == url.search &&
              same->title == url.title,
          "the address written out again reads as the same address");

  // The address a window keeps and Copy Address hands out: it reads as the same item, is
  // written the same again, and typed without its scheme opens the same item.
  const std::string copied = gopherAddress(url);
  const auto fromCopy = parseGopherUrl(copied);
  const auto* copy = std::get_if<GopherUrl>(&fromCopy);
  require(copy != nullptr && siteRecord(*copy) == siteRecord(url) && copy->search == url.search,
          "the address a window copies reads as its item");
  require(copy != nullptr && gopherAddress(*copy) == copied, "a copied address is written the same again");
  const auto typed = parseTypedAddress(std::string_view(copied).substr(std::string_view("gopher://").size()));
  const auto* typedUrl = std::get_if<GopherUrl>(&typed);
  require(typedUrl != nullptr && siteRecord(*typedUrl) == siteRecord(url) && typedUrl->search == url.search,
          "an address typed without its scheme opens the same item");
  if (const std::optional<GopherUrl> parent = parentMenu(url)) {
    require(parent->type == '1' && parent->host == url.host && parent->port == url.port &&
                url.selector.starts_with(parent->selector) && parent->selector.size() < url.selector.size() + 1 &&
                !parent->search,
            "the parent menu is a menu of the same server, up the selector");
    require(std::holds_alternative<GopherUrl>(parseGopherUrl(gopherAddress(*parent))),
            "the parent menu's address can be opened");
  }
}

bool isOption(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

bool isOwnOption(std::string_view arg) {
  return arg == "--" || arg == "-h" || arg == "--help" || arg == "--version";
}

void checkCommandLine(std::string_view text) {
  std::vector<std::string_view> args;
  for (;;) {
    const std::size_t nul = text.find('\0');
    args.push_back(text.substr(0, nul));
    if (nul == std::string_view::npos) break;
    text.remove_prefix(nul + 1);
  }
  const CommandLine line = readCommandLine(args);
  if (line.action == CommandLine::Action::Refuse) {
    require(line.addresses.empty() && line.toolkitArguments.empty(),
            "a refused command line opens nothing and gives Qt nothing");
    require((line.complaint.starts_with("skein: unknown option '") ||
             (line.complaint.starts_with("skein: option '") &&
              line.complaint.find("' needs a value\n") != std::string::npos)) &&
                line.complaint.ends_with("\nTry 'skein --help' for more information.\n"),
            "a refused command line says why and where to look");
    // An option's value may be "--" itself, so the whole line is searched.
    bool named = false;
    for (const std::string_view arg : args) {
      named = named || (isOption(arg) && line.complaint.find("'" + std::string(arg) + "'") !=
                                             std::string::npos);
    }
    require(named, "the complaint names an option of the command line");
    return;
  }
  require(line.complaint.empty(), "a command line taken has no complaint");
  // Every argument is, in order, an address, one of Qt's options or its value, or one of the
  // program's own options; an address begins with a dash only after "--", or is "-" itself.
  std::size_t nextAddress = 0;
  std::size_t nextToolkit = 0;
  bool optionsDone = false;
  for (const std::string_view arg : args) {
    if (!optionsDone && nextToolkit < line.toolkitArguments.size() &&
        line.toolkitArguments[nextToolkit] == arg) {
      ++nextToolkit;
    } else if (!optionsDone && isOwnOption(arg)) {
      optionsDone = arg == "--";
    } else {
      require(nextAddress < line.addresses.size() && line.addresses[nextAddress] == arg,
              "every argument is an address, Qt's, or an option of the program's");
      require(optionsDone || !isOption(arg), "an option is no address before \"--\"");
      ++nextAddress;
    }
  }
  require(nextAddress == line.addresses.size() && nextToolkit == line.toolkitArguments.size(),
          "nothing else is an address or Qt's");
  if (!line.toolkitArguments.empty()) {
    const std::string_view first = line.toolkitArguments.front();
    bool known = false;
    for (const ToolkitOption& option : toolkitOptions()) {
      const std::string_view name = first.substr(first.starts_with("--") ? 2 : 1);
      known = known || name == option.name ||
              (option.joinedValue && name.starts_with(std::string(option.name) + "="));
    }
    require(known, "Qt gets one of its own options first");
  }
  for (const char* name : {"display", "platform", "style"}) (void)toolkitValue(line, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAddress(text);
  checkCommandLine(text);
  return 0;
}
