// The word a waiting starter gets once the first menu is on the screen.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <string>

#include "app/ReadySignal.h"
#include "browser/BrowserFixture.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

namespace {

const std::string TwoEntries =
    "0First\t/a\th\t70\r\n1Second\t/b\th\t70\r\n.\r\n";

class ReadyPipe {
 public:
  ReadyPipe() { ok_ = ::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0; }
  ~ReadyPipe() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  bool ok() const { return ok_; }
  std::string writeEnd() const { return std::to_string(fds_[1]); }
  // The write end belongs to the program once it has announced; it closes it.
  void handOver() { fds_[1] = -1; }

  // What arrives within `ms` milliseconds, while the event loop runs.
  std::string readFor(int ms) {
    std::string got;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
      QTest::qWait(5);
      char buf[64];
      const ssize_t n = ::read(fds_[0], buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      if (n == 0) break;  // every write end closed
    }
    return got;
  }

 private:
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

ScriptedServer::Script replying(std::string reply) {
  ScriptedServer::Script s;
  s.reply = std::move(reply);
  return s;
}

}  // namespace

TEST_F(BrowserFixture, FirstMenuShownWritesItsEntryCountOnceToTheReadyDescriptor) {
  ReadyPipe pipe;
  ASSERT_TRUE(pipe.ok());
  ScopedEnv ready(ReadyVariable, pipe.writeEnd());

  ScriptedServer srv(replying(TwoEntries));
  ASSERT_TRUE(srv.ok());
  TLBoxConnect* w = open('1', srv.host(), srv.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->menuList()->GetCount(), 2);
  pipe.handOver();
  // The pipe ends (read gives 0) only because the program closed its end after the line.
  EXPECT_EQ(pipe.readFor(5000), "2\n");
  // Programs started from here on do not inherit the word.
  EXPECT_EQ(std::getenv(ReadyVariable), nullptr);
  closeByUser(w);

  ScriptedServer again(replying(TwoEntries));
  ASSERT_TRUE(again.ok());
  TLBoxConnect* second = open('1', again.host(), again.portText(), "\r\n");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pipe.readFor(300), "");
  closeByUser(second);
}

TEST_F(BrowserFixture, ReadyVariableThatNamesNoUsableDescriptorIsDroppedUnused) {
  for (const char* value : {"", "x5", "5x", "2", "-7", "99999999999"}) {
    SCOPED_TRACE(value);
    ReadyPipe pipe;
    ASSERT_TRUE(pipe.ok());
    ScopedEnv ready(ReadyVariable, std::string(value));
    ScriptedServer srv(replying(TwoEntries));
    ASSERT_TRUE(srv.ok());
    TLBoxConnect* w = open('1', srv.host(), srv.portText(), "\r\n");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->menuList()->GetCount(), 2);
    EXPECT_EQ(std::getenv(ReadyVariable), nullptr);
    // Standard error (2) stays open and untouched.
    EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1);
    closeByUser(w);
  }
}

// A starter that waits for windows opened later hears of every menu shown, in order, and the
// programs this one starts get neither the variable nor the descriptor.
TEST_F(BrowserFixture, EveryMenuShownWritesItsEntryCountToTheMenusDescriptor) {
  ReadyPipe pipe;
  ASSERT_TRUE(pipe.ok());
  ASSERT_EQ(::fcntl(std::stoi(pipe.writeEnd()), F_SETFD, 0), 0);  // as a starter passes it on
  ScopedEnv menus(MenusShownVariable, pipe.writeEnd());

  ScriptedServer two(replying(TwoEntries));
  ScriptedServer one(replying("1Only\t/o\th\t70\r\n.\r\n"));
  ASSERT_TRUE(two.ok() && one.ok());
  TLBoxConnect* first = open('1', two.host(), two.portText(), "\r\n");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pipe.readFor(300), "2\n");
  EXPECT_EQ(std::getenv(MenusShownVariable), nullptr);
  EXPECT_EQ(::fcntl(std::stoi(pipe.writeEnd()), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  TLBoxConnect* second = open('1', one.host(), one.portText(), "\r\n");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pipe.readFor(300), "1\n");
  closeByUser(second);
  closeByUser(first);
}
