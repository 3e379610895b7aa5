// The socket session against a real gophernicus on loopback: menus and documents line by
// line, binaries and images block by block, byte for byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "net/SessionSupport.h"
#include "net/goph.h"
#include "support/Gophernicus.h"
#include "support/Modal.h"

using Lines = std::vector<std::string>;

namespace {

class RealServer : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(server.start()) << server.error();
  }
  Lines fetch(const std::string& selector) {
    return fetchLines(server.host(), server.portText(), selector + "\r\n");
  }
  // The raw bytes of a selector, read with GETIMG into a real file.
  std::string download(const std::string& selector, bool& failed) {
    failed = false;
    if (CONTACTQI(server.host(), server.portText()) != 1) {
      ADD_FAILURE() << "no connection";
      return {};
    }
    EXPECT_EQ(DOOTHER(selector + "\r\n"), 1);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
    modal::Answers boxes({});
    int blocks = 0;
    int receiveError = 0;
    while (blocks < 1'000'000 && GETIMG(f.get(), &receiveError) == 1) ++blocks;
    failed = receiveError != 0;
    DOQUIT();
    EXPECT_TRUE(boxes.seen().empty());
    std::string bytes(static_cast<std::size_t>(std::ftell(f.get())), '\0');
    std::rewind(f.get());
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
    return bytes;
  }
  Gophernicus server;
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST_F(RealServer, MenuArrivesLineByLineUpToTheFinalDot) {
  const Lines lines = fetch("");
  ASSERT_GE(lines.size(), 3u);
  const std::string at = "\t" + server.host() + "\t" + server.portText() + "\r";
  EXPECT_EQ(lines[2], "0About this gopherhole\t/about.txt" + at);
  EXPECT_EQ(lines[3], "0Lines that begin with a hash\t/hash.txt" + at);
  EXPECT_EQ(lines.back(), ".\r");
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 300u);
    EXPECT_EQ(line.back(), '\r') << line;
  }
}

TEST_F(RealServer, TextDocumentKeepsLinesBeginningWithHash) {
  EXPECT_EQ(fetch("/hash.txt"), (Lines{"A line before the hash lines.\r",
                                       "# This line begins with a hash sign.\r", "#\r",
                                       "The last line.\r"}));
}

TEST_F(RealServer, TextDocumentKeepsNonAsciiBytes) {
  EXPECT_EQ(fetch("/utf8.txt"),
            (Lines{"Gr\xc3\xbc\xc3\x9f" "e aus Z\xc3\xbcrich, na\xc3\xafve caf\xc3\xa9, 5 \xe2\x82\xac.\r",
                   "\xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xb5 \xc2\xb7 \xd0\xbc\xd0\xb8\xd1\x80 \xc2\xb7 "
                   "\xe4\xb8\x96\xe7\x95\x8c\r"}));
}

TEST_F(RealServer, LargeDocumentArrivesWhole) {
  std::string doc;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i) + " " + std::string(i % 350, '-');
    doc += line + "\n";
    // Lines past 300 characters come in pieces; gophernicus sends CR LF line ends.
    line += "\r";
    for (std::size_t at = 0;; at += 300) {
      expected.push_back(line.substr(at, 300));
      if (line.size() - at < 300) break;
    }
  }
  ASSERT_TRUE(server.addFile("large.txt", doc));
  EXPECT_EQ(fetch("/large.txt"), expected);
}

TEST_F(RealServer, BinaryAndImageArriveByteForByte) {
  std::mt19937 random(1);
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (char& c : big) c = static_cast<char>(random());
  ASSERT_TRUE(server.addFile("big.bin", big));
  for (const char* name : {"data.bin", "pixel.gif", "big.bin"}) {
    bool failed = true;
    const std::string bytes = download(std::string("/") + name, failed);
    EXPECT_FALSE(failed) << name;
    EXPECT_EQ(bytes, fileBytes(server.root() + "/" + name)) << name;
  }
}
