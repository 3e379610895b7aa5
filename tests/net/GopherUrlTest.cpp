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

// What opens, or the message that says why nothing does, for what a user types into the
// address dialog or drops onto the frame.
struct TypedCase {
  const char* name;
  std::string typed;
  std::string record;  // empty: refused with message
  std::optional<std::string> search;
  std::string message;
};

TEST(GopherUrl, TypedAddressesOpenAsTheirGopherAddressWould) {
  const TypedCase cases[] = {
      {"full address", "gopher://example.org/1/fun", "1\t/fun\texample.org\t70", {}, ""},
      {"host alone", "example.org", "1\t\texample.org\t70", {}, ""},
      {"host and port", "example.org:7070", "1\t\texample.org\t7070", {}, ""},
      {"host and path", "example.org/1/fun/stuff", "1\t/fun/stuff\texample.org\t70", {}, ""},
      {"host, port and document", "127.0.0.1:7070/0/about.txt", "0\t/about.txt\t127.0.0.1\t7070", {}, ""},
      {"IPv6 literal with port", "[::1]:7070/0/x", "0\t/x\t::1\t7070", {}, ""},
      {"IPv6 literal alone", "[::1]", "1\t\t::1\t70", {}, ""},
      {"empty port after the host", "h:/1/x", "1\t/x\th\t70", {}, ""},
      {"blanks and a line end around it", "  \tgopher://h/0/a\r\n", "0\t/a\th\t70", {}, ""},
      {"escapes without the scheme", "h/0/a%20b%2525", "0\t/a b%25\th\t70", {}, ""},
      {"search words without the scheme", "h/7/find%09two%20words", "7\t/find\th\t70", "two words"s, ""},
      {"scheme in capitals", "Gopher://h/", "1\t\th\t70", {}, ""},
      {"empty", "", "", {}, "Not a gopher:// address: "},
      {"blanks only", "   ", "", {}, "Not a gopher:// address: "},
      {"another scheme", "https://example.org/", "", {}, "Not a gopher:// address: https://example.org/"},
      {"a scheme without slashes", "mailto:me@example.org", "", {}, "Not a gopher:// address: mailto:me@example.org"},
      {"gemini", "gemini://h/", "", {}, "Not a gopher:// address: gemini://h/"},
      {"port out of range", "h:70000", "", {}, "Not a port from 1 to 65535 in the gopher:// address: h:70000"},
      {"port with letters", "h:7x/1/", "", {}, "Not a port from 1 to 65535 in the gopher:// address: h:7x/1/"},
      {"blank in the host", "a b", "", {}, "Not a valid host name in the gopher:// address: a b"},
      {"option-like host", "-oProxyCommand=x", "", {}, "Not a valid host name in the gopher:// address: -oProxyCommand=x"},
      {"broken escape", "h/0/a%g0", "", {}, "A broken %-escape in the gopher:// address: h/0/a%g0"},
      {"line break smuggled in", "h/0/a%0D%0Ab", "", {},
       "A line break or NUL in the selector of the gopher:// address: h/0/a%0D%0Ab"},
      {"IPv6 without brackets", "::1", "", {}, "Not a valid host name in the gopher:// address: ::1"},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseTypedAddress(c.typed);
    if (c.record.empty()) {
      ASSERT_TRUE(std::holds_alternative<GopherUrlError>(parsed)) << siteRecord(std::get<GopherUrl>(parsed));
      EXPECT_EQ(std::get<GopherUrlError>(parsed).message, c.message);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<GopherUrl>(parsed)) << std::get<GopherUrlError>(parsed).message;
    EXPECT_EQ(siteRecord(std::get<GopherUrl>(parsed)), c.record);
    EXPECT_EQ(std::get<GopherUrl>(parsed).search, c.search);
  }
}

// The address Copy Address puts on the clipboard for an entry's site record (as a menu line
// or a bookmark gives it), and the way back: reading the address gives the same record, and
// writing that record gives the same address.
struct RecordCase {
  const char* name;
  std::string record;
  std::optional<std::string> search;
  std::string address;
};

TEST(GopherUrl, RecordsGiveTheAddressesTheyCopyAndBack) {
  const RecordCase cases[] = {
      {"top menu", "1\t\texample.org\t70", {}, "gopher://example.org/"},
      {"top menu on another port", "1\t\th\t7070", {}, "gopher://h:7070/"},
      {"menu selector with a slash alone", "1\t/\th\t70", {}, "gopher://h/1/"},
      {"folder", "1\t/fun/stuff/\th\t70", {}, "gopher://h/1/fun/stuff/"},
      {"document", "0\t/docs/readme.txt\th\t7070", {}, "gopher://h:7070/0/docs/readme.txt"},
      {"document with an empty selector", "0\t\th\t70", {}, "gopher://h/0"},
      {"blanks, percent, question mark and hash escaped", "0\t/a b%c?d#e\th\t70", {},
       "gopher://h/0/a%20b%25c%3Fd%23e"},
      {"bytes above 127 escaped", "0\t/caf\xC3\xA9\th\t70", {}, "gopher://h/0/caf%C3%A9"},
      {"sub-delimiters kept", "0\t/a=1&b+c;d,e:f@g!h$i'j(k)l*m~\th\t70", {}, "gopher://h/0/a=1&b+c;d,e:f@g!h$i'j(k)l*m~"},
      {"Gopher+ field and a bookmark's line end left out", "1\t/x\th\t70\t+\r\n", {}, "gopher://h/1/x"},
      {"bookmark record", "0\t/x\th\t70\r\n", {}, "gopher://h/0/x"},
      {"IPv6 host", "1\t/\t::1\t7070", {}, "gopher://[::1]:7070/1/"},
      {"IPv6 host with a zone", "0\t/a\tfe80::1%eth0\t70", {}, "gopher://[fe80::1%25eth0]/0/a"},
      {"lower-case image type", "g\t/pic.gif\th\t70", {}, "gopher://h/g/pic.gif"},
      {"information line", "i\tfake\terror.host\t1", {}, "gopher://error.host:1/ifake"},
      {"search with its words", "7\t/find\th\t70", "two words"s, "gopher://h/7/find%09two%20words"},
      {"CSO name", "2\t\th\t105", "smith"s, "gopher://h:105/2%09smith"},
      {"search words with a percent", "7\t/s\th\t70", "100%"s, "gopher://h/7/s%09100%25"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<GopherUrl> url = urlOfRecord(c.record);
    ASSERT_TRUE(url.has_value());
    url->search = c.search;
    EXPECT_EQ(gopherAddress(*url), c.address);

    const auto back = parseGopherUrl(c.address);
    ASSERT_TRUE(std::holds_alternative<GopherUrl>(back)) << std::get<GopherUrlError>(back).message;
    const GopherUrl& read = std::get<GopherUrl>(back);
    EXPECT_EQ(siteRecord(read), siteRecord(*url)) << "the address opens the record's item";
    EXPECT_EQ(read.search, c.search);
    EXPECT_EQ(gopherAddress(read), c.address) << "address, record, address";
  }
  for (const std::string record : {"", "1", "1\t/x", "1\t/x\th", "\t/x\th\t70"}) {
    SCOPED_TRACE(record);
    EXPECT_FALSE(urlOfRecord(record).has_value()) << "a record short of its four fields has no address";
  }
}

struct ParentCase {
  const char* name;
  std::string address;
  std::string parent;  // empty: there is none
};

TEST(GopherUrl, ParentMenuIsTheSelectorUpToItsLastSlash) {
  const ParentCase cases[] = {
      {"document in a folder", "gopher://h:7070/0/docs/readme.txt", "gopher://h:7070/1/docs/"},
      {"folder", "gopher://h/1/fun/stuff", "gopher://h/1/fun/"},
      {"folder with its closing slash", "gopher://h/1/fun/stuff/", "gopher://h/1/fun/"},
      {"selector of one part", "gopher://h/1/fun", "gopher://h/"},
      {"selector without slashes", "gopher://h/0about", "gopher://h/"},
      {"slashes inside without a leading one", "gopher://h/0a/b/c", "gopher://h/1a/b/"},
      {"search result, words dropped", "gopher://h/7/dir/find%09w", "gopher://h/1/dir/"},
      {"document at the top", "gopher://h/0", "gopher://h/"},
      {"IPv6 server", "gopher://[::1]:7070/0/x/y", "gopher://[::1]:7070/1/x/"},
      {"the top menu", "gopher://h/", ""},
      {"the top menu as a slash", "gopher://h/1/", ""},
  };
  for (const ParentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseGopherUrl(c.address);
    ASSERT_TRUE(std::holds_alternative<GopherUrl>(parsed));
    const std::optional<GopherUrl> parent = parentMenu(std::get<GopherUrl>(parsed));
    EXPECT_EQ(parent ? gopherAddress(*parent) : "", c.parent);
  }
}

}  // namespace
