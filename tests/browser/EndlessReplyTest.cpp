// Servers that never stop sending: the program's memory stays bounded and Escape ends the
// fetch. Each server streams a fixed amount, far more than the program may keep, and the
// peak resident memory of the process is checked against a fixed figure. The amount, not a
// clock, decides when Escape is pressed.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "browser/BrowserFixture.h"
#include "documents/Overflow.h"
#include "support/Modal.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace {

constexpr long MiB = 1024L * 1024L;
// The most resident memory the whole test process may reach (a sanitized build starts at
// about half of it).
constexpr long PeakLimit = 250 * MiB;
// What each server sends before Escape is pressed, some 30 seconds of streaming in a
// sanitized build: kept, it alone would pass the limit.
constexpr std::uint64_t StreamBytes = 160ULL * MiB;

long residentNow() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// The peak of this program's own memory since it started. Not getrusage's figure: that one
// keeps the peak of the process that started us, which the child of a long test run
// inherits through the exec.
long residentPeak() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib * 1024L;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

std::string repeated(const std::string& line, int times) {
  std::string out;
  out.reserve(line.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

constexpr const char* ChildMark = "SKEIN_ENDLESS_CHILD";

// The memory figures are taken in a process of their own: this test run again alone, in a
// child whose address sanitizer (when the tests are built with one) holds freed memory back
// only briefly. Its quarantine would otherwise keep a quarter of a gigabyte of freed lines
// resident that the program itself has long given back. True in the child, which runs the
// test's body; in the parent, false once the child has run, its result reported.
bool runAlone() {
  if (std::getenv(ChildMark) != nullptr) return true;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> env;
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                "quarantine_size_mb=8");
  env.push_back(std::string(ChildMark) + "=1");
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filterArg = filter;
  char* argv[] = {self.data(), filterArg.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test failed in its own process";
  return false;
}

// Presses Escape once the server has sent its amount, or at once should the memory already
// pass the limit (so a fault ends the test instead of the machine's memory).
class EscapeAfterStream {
 public:
  EscapeAfterStream(TMainWindow* frame, ScriptedServer& server)
      : spy_([this, frame, &server] {
          if (pressed_) return;
          overLimit_ = residentNow() > PeakLimit;
          if (!overLimit_ && server.bytesSent() < StreamBytes) return;
          pressed_ = true;
          QCoreApplication::postEvent(frame->HWindow(),
                                      new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }) {}
  bool pressed() const { return pressed_; }
  bool overLimit() const { return overLimit_; }

 private:
  bool pressed_ = false;
  bool overLimit_ = false;
  HookSpy spy_;
};

TEST_F(BrowserFixture, EndlessMenuKeepsMemoryBoundedAndEscapeEndsIt) {
  if (!runAlone()) return;
  ScriptedServer srv(ScriptedServer::Script(
                         repeated("0An endless item\t/" + std::string(240, 'x') + "\thost\t70\r\n", 400))
                         .repeatedForever());
  ASSERT_TRUE(srv.ok());
  app().sockets.receiveTimeout = std::chrono::seconds(90);
  constexpr int Listed = 20'000;
  app().platform.listBoxLimit = Listed;
  EscapeAfterStream escape(frame, srv);

  TLBoxConnect* w = open('1', srv.host(), srv.portText(), "\r\n");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(escape.pressed());
  EXPECT_FALSE(escape.overLimit());
  EXPECT_GE(srv.bytesSent(), StreamBytes);
  EXPECT_LT(residentPeak(), PeakLimit) << "peak resident memory, MiB: " << residentPeak() / MiB;
  ASSERT_NE(w->menuList(), nullptr);
  EXPECT_EQ(w->menuList()->GetCount(), Listed);
  // A record for each listed entry and none for the rest.
  EXPECT_EQ(records(w).size(), static_cast<std::size_t>(Listed));
  EXPECT_EQ(w->boxType(), '1');
  EXPECT_EQ(status(), "");
}

TEST_F(BrowserFixture, EndlessDocumentWhoseFileCannotBeWrittenKeepsMemoryBounded) {
  if (!runAlone()) return;
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  app().GOPHWKDR = work.path().toStdString();
  const std::string dir = work.path().toStdString() + "/gone";
  ASSERT_TRUE(fs::create_directory(dir));
  const std::string file = dir + "/overflow.txt";

  ScriptedServer srv(ScriptedServer::Script(
                         repeated("An endless document, line after line: " + std::string(250, '-') + "\r\n", 400))
                         .repeatedForever());
  ASSERT_TRUE(srv.ok());
  app().sockets.receiveTimeout = std::chrono::seconds(90);
  app().platform.editCapacity = 64 * 1024;
  bool removed = false;
  HookSpy remover([&] {
    // Once the view's text is in the file, the file and its directory go away.
    if (removed || app().SAVEDS != 1) return;
    removed = true;
    fs::remove_all(dir);
  });
  EscapeAfterStream escape(frame, srv);
  modal::Answers answers({modal::press("Yes"), modal::chooseFile(file), modal::press("OK")});

  TLBoxConnect* w = open('0', srv.host(), srv.portText(), "endless\r\n");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(removed);
  EXPECT_TRUE(escape.pressed());
  EXPECT_FALSE(escape.overLimit());
  EXPECT_GE(srv.bytesSent(), StreamBytes);
  EXPECT_LT(residentPeak(), PeakLimit) << "peak resident memory, MiB: " << residentPeak() / MiB;
  ASSERT_EQ(answers.seen().size(), 3u) << "one message, not one a line";
  EXPECT_EQ(answers.seen()[2].text, "Couldn't save file");
  EXPECT_EQ(answers.seen()[2].caption, "Sorry!");
  EXPECT_EQ(answers.unexpected(), 0u);
  EXPECT_LE(app().MEMSAVE.size(), overflow::PendingMax);
  EXPECT_EQ(w->boxType(), '0');
}

}  // namespace
