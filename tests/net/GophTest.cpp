// The socket session against scripted loopback servers: the line reader under every way a
// reply can be cut into receives, hostile streams, time-outs and cancels, the request sender
// and the port text.

#include <gtest/gtest.h>
#include <dirent.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "net/GophState.h"
#include "net/SessionSupport.h"
#include "net/goph.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

using namespace std::string_literals;
using Lines = std::vector<std::string>;
using Script = ScriptedServer::Script;

namespace {

struct ReplyCase {
  const char* name;
  std::string reply;
  Lines expected;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

std::string chars(std::size_t n, char c = 'x') { return std::string(n, c); }

// What GETGOOD must hand out for each reply, whatever the receive sizes.
std::vector<ReplyCase> replyCases() {
  return {
      {"CrLfLinesKeepTheirCr", "one\r\ntwo\r\n", {"one\r", "two\r"}},
      {"LfOnlyLines", "one\ntwo\n", {"one", "two"}},
      {"CrOnlyIsNoLineEnd", "one\rtwo\r", {"one\rtwo\r"}},
      {"EmptyLines", "\r\n\n", {"\r", ""}},
      {"HashLinesHandedOut", "#\n# a comment-like line\nafter\n", {"#", "# a comment-like line", "after"}},
      {"TextAfterLastLfIsLastLine", "first\r\nlast", {"first\r", "last"}},
      {"NulBytesDroppedTextKept", "ab\0cd\n\0\0ef\n\0"s, {"abcd", "ef"}},
      {"MenuWithFinalDot", "1Dir\t/d\th\t70\r\n.\r\n", {"1Dir\t/d\th\t70\r", ".\r"}},
      {"LongLineIn300Pieces", chars(700) + "\n", {chars(300), chars(300), chars(100)}},
      {"Exactly300ThenEmptyPiece", chars(300) + "\nz\n", {chars(300), "", "z"}},
      {"Exactly300WithoutLfAtClose", chars(300), {chars(300)}},
      {"PieceCountsNoNulBytes", chars(150) + "\0"s + chars(150, 'y') + "q\n",
       {chars(150) + chars(150, 'y'), "q"}},
      {"EmptyReply", "", {}},
  };
}

class LineReader : public SessionTest, public ::testing::WithParamInterface<ReplyCase> {
 protected:
  Lines readWith(Script script) {
    ScriptedServer srv(std::move(script));
    EXPECT_TRUE(srv.ok());
    srv.paceWithBlockingHook();
    return fetchLines(srv.host(), srv.portText(), "sel\r\n");
  }
};

}  // namespace

TEST_P(LineReader, SameLinesWhateverTheReceiveSizes) {
  const ReplyCase& c = GetParam();
  EXPECT_EQ(readWith(c.reply), c.expected) << "whole";
  EXPECT_EQ(readWith(Script(c.reply).bytePerSend()), c.expected) << "one byte per send";
  for (std::size_t cut = 1; cut < c.reply.size(); ++cut) {
    ASSERT_EQ(readWith(Script(c.reply).splitAt(cut)), c.expected)
        << "split after byte " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, LineReader, ::testing::ValuesIn(replyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Empty-ish filler lines of exactly `bytes` bytes, and the lines the reader makes of them.
std::pair<std::string, Lines> filler(std::size_t bytes) {
  std::pair<std::string, Lines> out;
  while (bytes > 0) {
    const std::size_t n = std::min<std::size_t>(bytes, 80);
    out.first += chars(n - 1, 'f') + "\n";
    out.second.push_back(chars(n - 1, 'f'));
    bytes -= n;
  }
  return out;
}

// Waits, for a bounded time, until `bytes` bytes sit in the session's receive queue, so that
// the reader's next receive takes as much as its buffer holds.
bool queued(std::size_t bytes) {
  for (int i = 0; i < 10'000; ++i) {
    int n = 0;
    if (::ioctl(gophState().SOCK, FIONREAD, &n) == 0 && static_cast<std::size_t>(n) >= bytes)
      return true;
    ::poll(nullptr, 0, 1);
  }
  return false;
}

}  // namespace

// A reply longer than one receive of the reader: what lies across the refill of its buffer
// (a line, a 300-character piece, a run of NUL bytes, a CR and its LF) comes out as from a
// reply that arrives in one piece.
TEST_F(SessionTest, LineReaderKeepsLinesAcrossItsBufferRefill) {
  const std::size_t edge = goph::LineReceive;
  struct Case {
    const char* name;
    std::string tail;
    std::size_t before;  // bytes of the tail that fall before the refill
    Lines expected;
  };
  const Case cases[] = {
      {"piece across the refill", chars(700) + "\n", 150, {chars(300), chars(300), chars(100)}},
      {"full piece ends at the refill", chars(300) + "\nz\n", 300, {chars(300), "", "z"}},
      {"NUL as the last byte before it", "ab\0cd\n"s, 3, {"abcd"}},
      {"NUL as the first byte after it", "ab\0cd\n"s, 2, {"abcd"}},
      {"NUL run across it", chars(150) + "\0\0\0\0"s + chars(150, 'y') + "q\n", 152,
       {chars(150) + chars(150, 'y'), "q"}},
      {"CR before it, LF after it", "line\r\nnext\n", 5, {"line\r", "next"}},
      {"LF as the last byte before it", "line\nnext\n", 5, {"line", "next"}},
      {"text after the last LF beyond it", "ab\ncd", 3, {"ab", "cd"}},
  };
  for (const Case& c : cases) {
    auto [reply, expected] = filler(edge - c.before);
    reply += c.tail;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());

    ScriptedServer srv(reply);
    ASSERT_TRUE(srv.ok());
    ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
    // Room for the whole reply, so that it can all be there before the first receive.
    const int room = 4 * static_cast<int>(reply.size());
    ::setsockopt(gophState().SOCK, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    ASSERT_EQ(DOOTHER("\r\n"), 1);
    ASSERT_TRUE(queued(reply.size())) << c.name;
    EXPECT_EQ(readAllLines(), expected) << c.name;
    DOQUIT();

    ScriptedServer split(Script(reply).splitAt(edge));
    ASSERT_TRUE(split.ok());
    split.paceWithBlockingHook();
    EXPECT_EQ(fetchLines(split.host(), split.portText(), "\r\n"), expected) << c.name << ", split";
  }
}

TEST_F(SessionTest, LineReaderHandsOutMegabyteLineWithoutLfInPieces) {
  std::string reply;
  for (std::size_t i = 0; i < 1024 * 1024; ++i) reply.push_back(static_cast<char>('a' + i % 26));
  ScriptedServer srv(reply);
  ASSERT_TRUE(srv.ok());
  const Lines lines = fetchLines(srv.host(), srv.portText(), "\r\n");
  ASSERT_EQ(lines.size(), reply.size() / 300 + 1);
  std::string joined;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 300u) << "piece " << i;
    joined += lines[i];
  }
  EXPECT_EQ(lines.back().size(), reply.size() % 300);
  joined += lines.back();
  EXPECT_EQ(joined, reply);
}

TEST_F(SessionTest, LineReaderEndsAfterTheLastLineOnEveryLaterCall) {
  ScriptedServer srv("only\nrest");
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  std::string line;
  ASSERT_EQ(GETGOOD(line), 1);
  EXPECT_EQ(line, "only");
  ASSERT_EQ(GETGOOD(line), 1);
  EXPECT_EQ(line, "rest");
  EXPECT_EQ(GETGOOD(line), 0);
  EXPECT_EQ(GETGOOD(line), 0);
  DOQUIT();
  EXPECT_EQ(GETGOOD(line), 0) << "no session";
}

TEST_F(SessionTest, LineReaderDropsPartialLineCutByReset) {
  ScriptedServer srv(Script("one\ntwo\npartial").resetAtEnd());
  ASSERT_TRUE(srv.ok());
  const Lines lines = fetchLines(srv.host(), srv.portText(), "\r\n");
  // The reset may overtake bytes still in flight, but what arrives is the reply's start
  // and the cut-off text never counts as a line.
  const Lines full{"one", "two"};
  ASSERT_LE(lines.size(), full.size());
  EXPECT_EQ(lines, Lines(full.begin(), full.begin() + static_cast<long>(lines.size())));
}

TEST_F(SessionTest, NewSessionNeverSeesBytesLeftFromTheLastReply) {
  ScriptedServer first("one\nleft over\nalso left\n");
  ScriptedServer second("fresh\n");
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_EQ(CONTACTQI(first.host(), first.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  std::string line;
  ASSERT_EQ(GETGOOD(line), 1);
  ASSERT_EQ(line, "one");
  DOQUIT();
  EXPECT_EQ(fetchLines(second.host(), second.portText(), "\r\n"), Lines{"fresh"});
}

TEST_F(SessionTest, SilentServerTimesOut) {
  app().sockets.receiveTimeout = std::chrono::milliseconds{100};
  ScriptedServer srv(Script().hold());
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  std::string line;
  EXPECT_EQ(GETGOOD(line), 0);
  EXPECT_EQ(WSAGetLastError(), ETIMEDOUT);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  int failed = 0;
  {
    // The error goes back to the caller, who reports it; the session shows no box itself.
    modal::Answers boxes({});
    EXPECT_EQ(GETIMG(f, &failed), 0);
    EXPECT_EQ(failed, ETIMEDOUT);
    EXPECT_TRUE(boxes.seen().empty());
  }
  std::fclose(f);
}

TEST_F(SessionTest, BlockingHookCancelsWaitForSilentServer) {
  ScriptedServer srv(Script().hold());
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  int calls = 0;
  app().sockets.blockingHook = [&calls] {
    EXPECT_TRUE(app().sockets.inBlockingCall);
    if (++calls == 3) WSACancelBlockingCall();
  };
  std::string line;
  EXPECT_EQ(GETGOOD(line), 0);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(app().sockets.cancelRequested);
  EXPECT_FALSE(app().sockets.inBlockingCall);
}

TEST_F(SessionTest, BlockingHookRunsAndCancelsWhileDataStreamsWithoutPause) {
  ScriptedServer srv(std::string(8 * 1024 * 1024, 'b'));
  ASSERT_TRUE(srv.ok());
  app().sockets.hookInterval = std::chrono::milliseconds{1};
  int calls = 0;
  app().sockets.blockingHook = [&calls] {
    if (++calls == 2) WSACancelBlockingCall();
  };
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  int failed = 0;
  modal::Answers boxes({modal::press("OK")});
  int blocks = 0;
  while (GETIMG(f, &failed) == 1) ++blocks;
  EXPECT_TRUE(failed);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_LT(static_cast<long>(std::ftell(f)), 8L * 1024 * 1024);
  std::fclose(f);
}

TEST_F(SessionTest, NoSecondSessionFromInsideAWaitingCall) {
  ScriptedServer outer(Script().hold());
  ScriptedServer other("other\n");
  ASSERT_TRUE(outer.ok() && other.ok());
  ASSERT_EQ(CONTACTQI(outer.host(), outer.portText()), 1);
  ASSERT_EQ(DOOTHER("\r\n"), 1);
  const sock::Socket session = gophState().SOCK;
  int nested = -1;
  app().sockets.blockingHook = [&] {
    nested = CONTACTQI(other.host(), other.portText());
    WSACancelBlockingCall();
  };
  std::string line;
  EXPECT_EQ(GETGOOD(line), 0);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(gophState().SOCK, session) << "the waiting session keeps its socket";
  EXPECT_EQ(other.connections(), 0u);
}

TEST_F(SessionTest, RequestSentExactlyAndWhole) {
  const std::string longest =
      chars(limits::SelectorLen, 's') + "\t" + chars(limits::QueryLen, 'q') + "\r\n";
  ASSERT_EQ(longest.size(), limits::RequestLen);
  for (const std::string& request : {"\r\n"s, "/a b\tc\r\n"s, "query x return all\n"s, longest}) {
    ScriptedServer srv("ok\n");
    ASSERT_TRUE(srv.ok());
    EXPECT_EQ(fetchLines(srv.host(), srv.portText(), request), Lines{"ok"});
    EXPECT_EQ(srv.request(), request);
  }
}

TEST_F(SessionTest, RequestLongerThanTheLimitIsRefusedNotCut) {
  ScriptedServer srv("ok\n");
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  EXPECT_EQ(DOOTHER(chars(limits::RequestLen - 1) + "\r\n"), 0);
  DOQUIT();
  EXPECT_EQ(srv.request(), "");
}

TEST_F(SessionTest, NothingSentWithoutASession) { EXPECT_EQ(DOOTHER("\r\n"), 0); }

TEST(PortNumber, ReadsLikeStrtolKeepingLow16Bits) {
  struct Case {
    const char* text;
    unsigned short port;
  };
  const Case cases[] = {
      {"70", 70},         {" 70", 70},     {"\t 70", 70},       {"70x", 70},
      {"70 80", 70},      {"+70", 70},     {"0070", 70},        {"65606", 70},
      {"4295032902", 70}, {"-1", 65535},   {"-65466", 70},      {"", 0},
      {"x70", 0},         {"   ", 0},      {"-", 0},            {"+-70", 0},
      {"65535", 65535},   {"65536", 0},    {"7\r\n", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(portNumber(c.text), c.port) << '"' << c.text << '"';
}

TEST_F(SessionTest, ConnectsThroughPortTextsNamingTheSamePort) {
  ScriptedServer srv("hi\n");
  ASSERT_TRUE(srv.ok());
  const std::string p = srv.portText();
  for (const std::string& text : {p, " " + p, p + "x", std::to_string(srv.port() + 65536)}) {
    EXPECT_EQ(fetchLines(srv.host(), text, "\r\n"), Lines{"hi"}) << '"' << text << '"';
  }
}

namespace {

// Open file descriptors of this process.
int openFds() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

}  // namespace

TEST_F(SessionTest, FailedConnectLeavesNoSocketOpen) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.ok());
  const ReservedPort held;  // refuses every connect while the test holds it
  ASSERT_TRUE(held.ok());
  const std::string refused = held.portText();
  app().sockets.connectTimeout = std::chrono::milliseconds{100};
  struct Case {
    const char* name;
    std::string host;
    std::string port;
  };
  const Case cases[] = {
      {"refused", "127.0.0.1", refused},
      {"port text without digits", "127.0.0.1", "gopher"},
      {"empty host", "", "70"},
      {"host with NUL", "127.0.0.1\0evil"s, "70"},
      {"connect times out", "127.0.0.1", stalled.portText()},
  };
  for (const Case& c : cases) {
    const int before = openFds();
    EXPECT_EQ(CONTACTQI(c.host, c.port), 0) << c.name;
    EXPECT_EQ(gophState().SOCK, sock::INVALID_SOCKET) << c.name;
    EXPECT_EQ(openFds(), before) << c.name;
  }
}

TEST_F(SessionTest, ConnectCancelledByTheHookLeavesNoSocketOpen) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.ok());
  app().sockets.blockingHook = [] { WSACancelBlockingCall(); };
  const int before = openFds();
  EXPECT_EQ(CONTACTQI("127.0.0.1", stalled.portText()), 0);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_EQ(openFds(), before);
}

TEST_F(SessionTest, ConnectsOverIpv6Loopback) {
  ScriptedServer srv("over six\r\n", ScriptedServer::IPv6);
  if (!srv.ok()) GTEST_SKIP() << "no IPv6 loopback here";
  EXPECT_EQ(fetchLines("::1", srv.portText(), "\r\n"), Lines{"over six\r"});
  EXPECT_EQ(srv.request(), "\r\n");
}

TEST_F(SessionTest, BlockReaderWritesEveryByteWhateverTheSends) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  struct Case {
    const char* name;
    Script script;
  };
  const Case cases[] = {
      {"whole", bytes},
      {"split inside the first block", Script(bytes).splitAt(1000)},
      {"one byte per send", Script(bytes.substr(0, 300)).bytePerSend()},
  };
  for (const Case& c : cases) {
    ScriptedServer srv(c.script);
    ASSERT_TRUE(srv.ok());
    ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
    ASSERT_EQ(DOOTHER("/bin\r\n"), 1);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
    ASSERT_NE(f, nullptr);
    int failed = 0;
    modal::Answers boxes({});
    int blocks = 0;
    while (blocks < 100'000 && GETIMG(f.get(), &failed) == 1) ++blocks;
    EXPECT_EQ(GETIMG(f.get(), &failed), 0) << c.name << ": still closed";
    DOQUIT();
    EXPECT_FALSE(failed) << c.name;
    EXPECT_TRUE(boxes.seen().empty()) << c.name << ": a clean close is no error";
    std::string written(static_cast<std::size_t>(std::ftell(f.get())), '\0');
    std::rewind(f.get());
    ASSERT_EQ(std::fread(written.data(), 1, written.size(), f.get()), written.size());
    EXPECT_EQ(written, c.script.reply) << c.name;
  }
}

// A transfer the user gave up on (Escape, or closing the frame) ends as failed but without an
// error box: the user knows why it stopped.
TEST_F(SessionTest, BlockReaderCancelledByTheUserShowsNoErrorBox) {
  ScriptedServer srv(Script("").hold());
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("/bin\r\n"), 1);
  app().sockets.blockingHook = [] { WSACancelBlockingCall(); };
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
  int failed = 0;
  modal::Answers boxes({});
  EXPECT_EQ(GETIMG(f.get(), &failed), 0);
  DOQUIT();
  EXPECT_EQ(failed, ECANCELED);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(SessionTest, BlockReaderReportsResetAsReceiveError) {
  const std::string reply(64 * 1024, 'r');
  ScriptedServer srv(Script(reply).resetAtEnd());
  ASSERT_TRUE(srv.ok());
  ASSERT_EQ(CONTACTQI(srv.host(), srv.portText()), 1);
  ASSERT_EQ(DOOTHER("/bin\r\n"), 1);
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
  int failed = 0;
  modal::Answers boxes({});
  int blocks = 0;
  while (blocks < 100'000 && GETIMG(f.get(), &failed) == 1) ++blocks;
  EXPECT_EQ(failed, ECONNRESET);
  EXPECT_TRUE(boxes.seen().empty()) << "the caller reports the error";
  EXPECT_LE(std::ftell(f.get()), static_cast<long>(reply.size()));
}

namespace {

// A name (not a numeric address) goes to the resolver in the background; a hook that gives up
// makes the look-up fail as cancelled instead of waiting for the resolver.
TEST_F(SessionTest, LookUpOfANameCanBeCancelledByTheHook) {
  int calls = 0;
  app().sockets.blockingHook = [&calls] {
    ++calls;
    WSACancelBlockingCall();
  };
  const int before = openFds();
  // "localhost" resolves from /etc/hosts, but the hook runs before the answer is taken.
  const int result = CONTACTQI("localhost", "70");
  if (calls == 0) GTEST_SKIP() << "the resolver answered before the first wait";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(WSAGetLastError(), ECANCELED);
  EXPECT_EQ(openFds(), before);
}

}  // namespace
