#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "net/GopherUrl.h"

using namespace std::string_literals;

namespace {

struct GoodCase {
  const char* name;
  std::string url;
  std::string record;  // the site record the address builds
  std::string title;
  std::optional<std::string> search;
};

TEST(GopherUrl, BuildsTheSiteRecordOfTheItemItNames) {
  const GoodCase cases[] = {
      {"host alone: the top menu on port 70", "gopher://example.org", "1\t\texample.org\t70", "example.org", {}},
      {"bare slash", "gopher://example.org/", "1\t\texample.org\t70", "example.org", {}},
      {"menu with a selector", "gopher://example.org/1/fun/stuff", "1\t/fun/stuff\texample.org\t70", "stuff", {}},
      {"trailing slash names the folder", "gopher://example.org/1/fun/", "1\t/fun/\texample.org\t70", "fun", {}},
      {"text file", "gopher://example.org/0/docs/readme.txt", "0\t/docs/readme.txt\texample.org\t70", "readme.txt", {}},
      {"selector without slashes", "gopher://h/0about", "0\tabout\th\t70", "about", {}},
      {"type alone, empty selector", "gopher://h/0", "0\t\th\t70", "h", {}},
      {"port", "gopher://example.org:7070/1/x", "1\t/x\texample.org\t7070", "x", {}},
      {"highest port", "gopher://h:65535/", "1\t\th\t65535", "h", {}},
      {"leading zeros in the port", "gopher://h:0070/", "1\t\th\t70", "h", {}},
      {"empty port is the default", "gopher://h:/1/x", "1\t/x\th\t70", "x", {}},
      {"IPv4 address", "gopher://127.0.0.1:7000/9/data.bin", "9\t/data.bin\t127.0.0.1\t7000", "data.bin", {}},
      {"IPv6 literal", "gopher://[::1]:7000/1/", "1\t/\t::1\t7000", "::1", {}},
      {"IPv6 literal without port", "gopher://[2001:db8::7]/0/a", "0\t/a\t2001:db8::7\t70", "a", {}},
      {"IPv6 with a zone", "gopher://[fe80::1%25eth0]/", "1\t\tfe80::1%eth0\t70", "fe80::1%eth0", {}},
      {"percent-escapes decode to bytes", "gopher://h/0/a%20b%2Fc%e2%82%ac", "0\t/a b/c\xE2\x82\xAC\th\t70", "c\xE2\x82\xAC", {}},
      {"escaped type character", "gopher://h/%30/x", "0\t/x\th\t70", "x", {}},
      {"non-UTF-8 bytes stay bytes", "gopher://h/0/caf%E9", "0\t/caf\xE9\th\t70", "caf\xE9", {}},
      {"question mark and hash belong to the selector", "gopher://h/0/q?x=1#y", "0\t/q?x=1#y\th\t70", "q?x=1#y", {}},
      {"scheme in capitals", "GOPHER://h/1/x", "1\t/x\th\t70", "x", {}},
      {"lower-case image type kept", "gopher://h/g/pic.gif", "g\t/pic.gif\th\t70", "pic.gif", {}},
      {"telnet item", "gopher://h:23/8", "8\t\th\t23", "h", {}},
      {"search with words", "gopher://h/7/search%09gopher%20holes", "7\t/search\th\t70", "search", "gopher holes"s},
      {"search words end at a Gopher+ part", "gopher://h/7/s%09w%09%2B", "7\t/s\th\t70", "s", "w"s},
      {"search without words asks", "gopher://h/7/s%09", "7\t/s\th\t70", "s", {}},
      {"CSO item with a name", "gopher://h:105/2%09smith", "2\t\th\t105", "h", "smith"s},
      {"empty words on a menu are no words", "gopher://h/1/x%09", "1\t/x\th\t70", "x", {}},
      {"host name characters", "gopher://my-host_1.example/", "1\t\tmy-host_1.example\t70", "my-host_1.example", {}},
      {"longest selector", "gopher://h/0" + std::string(255, 's'), "0\t" + std::string(255, 's') + "\th\t70", std::string(99, 's'), {}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseGopherUrl(c.url);
    ASSERT_TRUE(std::holds_alternative<GopherUrl>(parsed)) << std::get<GopherUrlError>(parsed).message;
    const GopherUrl& url = std::get<GopherUrl>(parsed);
    EXPECT_EQ(siteRecord(url), c.record);
    EXPECT_EQ(url.title, c.title);
    EXPECT_EQ(url.search, c.search);
  }
}

struct BadCase {
  const char* name;
  std::string url;
  std::string message;
};

TEST(GopherUrl, RefusesWhatItCannotOpenWithAClearMessage) {
  const BadCase cases[] = {
      {"another scheme", "http://example.org/", "Not a gopher:// address: http://example.org/"},
      {"no scheme", "example.org", "Not a gopher:// address: example.org"},
      {"scheme without slashes", "gopher:example.org", "Not a gopher:// address: gopher:example.org"},
      {"empty argument", "", "Not a gopher:// address: "},
      {"option-like host", "gopher://-e/", "Not a valid host name in the gopher:// address: gopher://-e/"},
      {"empty host", "gopher:///1/x", "Not a valid host name in the gopher:// address: gopher:///1/x"},
      {"empty host with port", "gopher://:70/", "Not a valid host name in the gopher:// address: gopher://:70/"},
      {"user part", "gopher://me@h/", "Not a valid host name in the gopher:// address: gopher://me@h/"},
      {"blank in host", "gopher://a b/", "Not a valid host name in the gopher:// address: gopher://a b/"},
      {"shell characters in host", "gopher://h;rm/", "Not a valid host name in the gopher:// address: gopher://h;rm/"},
      {"escaped host", "gopher://h%41/", "Not a valid host name in the gopher:// address: gopher://h%41/"},
      {"host too long", "gopher://" + std::string(256, 'a') + "/",
       "Not a valid host name in the gopher:// address: gopher://" + std::string(191, 'a') + "\xE2\x80\xA6"},
      {"unclosed IPv6", "gopher://[::1/", "Not a valid host name in the gopher:// address: gopher://[::1/"},
      {"IPv6 without colons", "gopher://[abc]/", "Not a valid host name in the gopher:// address: gopher://[abc]/"},
      {"IPv6 without brackets", "gopher://::1/", "Not a valid host name in the gopher:// address: gopher://::1/"},
      {"junk after the bracket", "gopher://[::1]x/", "Not a valid host name in the gopher:// address: gopher://[::1]x/"},
      {"port 0", "gopher://h:0/", "Not a port from 1 to 65535 in the gopher:// address: gopher://h:0/"},
      {"port 65536", "gopher://h:65536/", "Not a port from 1 to 65535 in the gopher:// address: gopher://h:65536/"},
      {"very long port", "gopher://h:99999999999999999999/",
       "Not a port from 1 to 65535 in the gopher:// address: gopher://h:99999999999999999999/"},
      {"port with letters", "gopher://h:7x/", "Not a port from 1 to 65535 in the gopher:// address: gopher://h:7x/"},
      {"negative port", "gopher://h:-1/", "Not a port from 1 to 65535 in the gopher:// address: gopher://h:-1/"},
      {"IPv6 port 0", "gopher://[::1]:0/", "Not a port from 1 to 65535 in the gopher:// address: gopher://[::1]:0/"},
      {"broken escape", "gopher://h/0/a%zz", "A broken %-escape in the gopher:// address: gopher://h/0/a%zz"},
      {"escape cut short", "gopher://h/0/a%4", "A broken %-escape in the gopher:// address: gopher://h/0/a%4"},
      {"CR LF smuggled into the selector", "gopher://h/0/a%0D%0Ab",
       "A line break or NUL in the selector of the gopher:// address: gopher://h/0/a%0D%0Ab"},
      {"NUL in the selector", "gopher://h/0/a%00b",
       "A line break or NUL in the selector of the gopher:// address: gopher://h/0/a%00b"},
      {"line break in the search words", "gopher://h/7/s%09a%0Ab",
       "A line break or NUL in the search words of the gopher:// address: gopher://h/7/s%09a%0Ab"},
      {"control character as type", "gopher://h/%0A", "Not a gopher:// address: gopher://h/%0A"},
      {"selector of 256 bytes", "gopher://h/0" + std::string(256, 's'),
       "A selector longer than 255 bytes in the gopher:// address: gopher://h/0" + std::string(188, 's') + "\xE2\x80\xA6"},
      {"search words of 260 bytes", "gopher://h/7%09" + std::string(260, 'w'),
       "Search words longer than 259 bytes in the gopher:// address: gopher://h/7%09" + std::string(185, 'w') +
           "\xE2\x80\xA6"},
      {"search words on a text file", "gopher://h/0/a%09words",
       "Search words for an item that is not a search in the gopher:// address: gopher://h/0/a%09words"},
      {"raw control characters shown as '?'", "ftp://\x1b[2Jh\r", "Not a gopher:// address: ftp://?[2Jh?"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseGopherUrl(c.url);
    ASSERT_TRUE(std::holds_alternative<GopherUrlError>(parsed)) << siteRecord(std::get<GopherUrl>(parsed));
    EXPECT_EQ(std::get<GopherUrlError>(parsed).message, c.message);
  }
}

}  // namespace
