#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/ProfileUnprivileged.h"
#include "platform/windows/InstanceChannel.h"
#include "support/ScopedEnv.h"

namespace {

// A runtime directory of our own, with the display variables of the case.
class Session {
 public:
  Session(std::optional<std::string> platform, std::optional<std::string> display,
          std::optional<std::string> wayland = std::nullopt)
      : runtime_("XDG_RUNTIME_DIR", dir_.path().toStdString()),
        platform_("QT_QPA_PLATFORM", std::move(platform)),
        display_("DISPLAY", std::move(display)),
        wayland_("WAYLAND_DISPLAY", std::move(wayland)) {
    ::chmod(runtime().c_str(), 0700);
  }
  std::string runtime() const { return dir_.path().toStdString(); }
  std::string folder() const { return runtime() + "/skein"; }

 private:
  QTemporaryDir dir_;
  ScopedEnv runtime_;
  ScopedEnv platform_;
  ScopedEnv display_;
  ScopedEnv wayland_;
};

std::string userName() {
  const passwd* pw = ::getpwuid(::geteuid());
  return pw != nullptr ? pw->pw_name : std::to_string(::geteuid());
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool isSocket(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A socket file with nobody behind it, as a crashed program leaves it.
void leaveStaleSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

// A local socket records who is at its end when it starts to listen or connects: the call runs
// as another user for that moment (the runner of unprivileged pieces), the rest as ourselves.
template <typename F>
auto asAnotherUser(F call) {
  const uid_t self = ::geteuid();
  EXPECT_EQ(::seteuid(unprivileged::runner().uid), 0);
  const auto result = call();
  EXPECT_EQ(::seteuid(self), 0);
  return result;
}

int boundAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

int connectedTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the peer sends until it closes, or until nothing came for `quiet` (then
// `closed` is false), while the event loop runs so that a server of ours can answer.
std::string readUntilClosed(int fd, bool& closed, std::chrono::milliseconds quiet = std::chrono::seconds(5)) {
  std::string got;
  closed = false;
  auto deadline = std::chrono::steady_clock::now() + quiet;
  while (std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) continue;
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    got.append(buf, static_cast<std::size_t>(n));
    deadline = std::chrono::steady_clock::now() + quiet;
  }
  return got;
}

// Hands addresses over from another thread while this one runs the event loop, as a later
// start does from its own process; returns what the server received.
std::vector<std::string> handOverAndReceive(instance::Server& server, const std::string& path,
                                            const std::vector<std::string>& addresses, bool& confirmed) {
  std::vector<std::string> got;
  QEventLoop loop;
  EXPECT_TRUE(server.listen(path, [&](std::vector<std::string> batch) {
    got = std::move(batch);
    loop.quit();
  }));
  std::atomic<bool> result{false};
  std::thread later([&] { result = instance::handOver(path, addresses); });
  loop.exec();
  later.join();
  confirmed = result;
  return got;
}

TEST(InstanceChannel, SocketPathIsPerDisplayAndOnlyWhereThereIsADesktop) {
  const struct {
    const char* name;
    std::optional<std::string> platform;
    std::optional<std::string> display;
    std::optional<std::string> wayland;
    std::string socket;  // under the runtime folder; empty: no socket
  } cases[] = {
      {"X display", std::nullopt, ":7", std::nullopt, "x11-:7.socket"},
      {"screen number is the same display", "xcb", ":7.0", std::nullopt, "x11-:7.socket"},
      {"remote display", "xcb", "localhost:10.0", std::nullopt, "x11-localhost:10.socket"},
      {"odd characters in the name", "xcb", "unix/ho st:3", std::nullopt, "x11-unix_ho_st:3.socket"},
      {"Wayland", std::nullopt, ":0", "wayland-1", "wayland-wayland-1.socket"},
      {"X forced under Wayland", "xcb", ":0", "wayland-1", "x11-:0.socket"},
      {"offscreen program has no desktop", "offscreen", ":7", std::nullopt, ""},
      {"no display", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(c.platform, c.display, c.wayland);
    const std::string path = instance::socketPath();
    if (c.socket.empty()) {
      EXPECT_EQ(path, "");
      continue;
    }
    EXPECT_EQ(path, session.folder() + "/" + c.socket);
    EXPECT_EQ(modeOf(session.folder()), 0700u);
  }
}

TEST(InstanceChannel, NoSocketWhereOthersCouldReachIt) {
  {
    SCOPED_TRACE("no runtime directory, and the temporary folder's is someone else's");
    Session session("xcb", ":7");
    ScopedEnv none("XDG_RUNTIME_DIR", std::nullopt);
    QTemporaryDir temp;
    ScopedEnv tmpdir("TMPDIR", temp.path().toStdString());
    const std::string fallback = temp.path().toStdString() + "/runtime-" + userName();
    ASSERT_EQ(::mkdir(fallback.c_str(), 0755), 0);
    ::chmod(fallback.c_str(), 0755);
    EXPECT_EQ(instance::socketPath(), "");
  }
  {
    SCOPED_TRACE("relative runtime directory");
    Session session("xcb", ":7");
    ScopedEnv relative("XDG_RUNTIME_DIR", "run/user");
    EXPECT_EQ(instance::socketPath(), "");
  }
  {
    SCOPED_TRACE("our folder left open to others is closed again");
    Session session("xcb", ":7");
    ASSERT_EQ(::mkdir(session.folder().c_str(), 0777), 0);
    ::chmod(session.folder().c_str(), 0777);
    EXPECT_EQ(instance::socketPath(), session.folder() + "/x11-:7.socket");
    EXPECT_EQ(modeOf(session.folder()), 0700u);
  }
  {
    SCOPED_TRACE("the folder is a symbolic link");
    Session session("xcb", ":7");
    QTemporaryDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().toStdString().c_str(), session.folder().c_str()), 0);
    EXPECT_EQ(instance::socketPath(), "");
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("the folder belongs to someone else");
    Session session("xcb", ":7");
    ASSERT_EQ(::mkdir(session.folder().c_str(), 0700), 0);
    ASSERT_TRUE(unprivileged::giveToRunner(session.folder()));
    EXPECT_EQ(instance::socketPath(), "");
  }
}

// Without $XDG_RUNTIME_DIR the socket lives in runtime-<user> in the temporary folder, the
// folder Qt makes for its own runtime files: made private when missing, taken only when it is
// the user's own and open to nobody else.
TEST(InstanceChannel, WithoutARuntimeDirectoryAPrivateOneInTheTemporaryFolderServes) {
  Session session("xcb", ":7");
  ScopedEnv none("XDG_RUNTIME_DIR", std::nullopt);
  QTemporaryDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.path().toStdString());
  const std::string fallback = temp.path().toStdString() + "/runtime-" + userName();
  {
    SCOPED_TRACE("made when missing, private even where the umask takes the owner's bits");
    const mode_t old = ::umask(0277);
    const std::string path = instance::socketPath();
    ::umask(old);
    ASSERT_EQ(path, fallback + "/skein/x11-:7.socket");
    EXPECT_EQ(modeOf(fallback), 0700u);
    instance::Server server;
    bool confirmed = false;
    EXPECT_EQ(handOverAndReceive(server, path, {"gopher://h/"}, confirmed),
              std::vector<std::string>{"gopher://h/"});
    EXPECT_TRUE(confirmed) << "a second start reaches the first";
  }
  const struct {
    const char* name;
    mode_t mode;
    bool symlink;
  } refused[] = {
      {"open to the group", 0750, false},
      {"readable by all", 0755, false},
      {"a symbolic link to a private folder", 0700, true},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(fallback);
    QTemporaryDir target;
    const std::string made = c.symlink ? target.path().toStdString() : fallback;
    if (!c.symlink) {
      ASSERT_EQ(::mkdir(made.c_str(), 0700), 0);
    }
    ASSERT_EQ(::chmod(made.c_str(), c.mode), 0);
    if (c.symlink) {
      ASSERT_EQ(::symlink(made.c_str(), fallback.c_str()), 0);
    }
    EXPECT_EQ(instance::socketPath(), "");
    EXPECT_EQ(modeOf(made), c.mode) << "a folder we did not make is left as it is";
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("someone else's");
    std::filesystem::remove_all(fallback);
    ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
    ASSERT_TRUE(unprivileged::giveToRunner(fallback));
    EXPECT_EQ(instance::socketPath(), "");
  }
  {
    SCOPED_TRACE("a relative temporary folder");
    ScopedEnv relative("TMPDIR", "tmp");
    EXPECT_EQ(instance::socketPath(), "");
  }
}

// Connections that never send their whole batch are dropped after a while, and a handful at
// most are held: a later start still gets through at once.
TEST(InstanceChannel, LingeringConnectionsAreDroppedAndNeverKeepAStartOut) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  // A local socket connected to the program, as another start's would be. The program takes
  // connections from this thread's event loop, which runs while the queue is full.
  const auto connectClient = [&path] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      EXPECT_EQ(errno, EAGAIN);
      if (errno != EAGAIN) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return fd;
  };
  // Whether the program has closed its end.
  const auto closedByProgram = [](int fd) {
    char c = 0;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  };
  // Runs the event loop until done() holds. What is waited for takes milliseconds; the
  // bound only turns a fault into a failure instead of a test that never ends.
  const auto runUntil = [](const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  };
  {
    SCOPED_TRACE("held at most a few, the oldest go first");
    instance::Server server(std::chrono::hours(1));
    std::vector<std::string> got;
    ASSERT_TRUE(server.listen(path, [&](std::vector<std::string> batch) { got = std::move(batch); }));
    constexpr std::size_t Lingering = 3 * instance::ConnectionsHeld;
    std::vector<int> clients;
    for (std::size_t i = 0; i < Lingering; ++i) {
      clients.push_back(connectClient());
      // Half a batch, the rest never comes.
      ASSERT_EQ(::send(clients.back(), "Agopher://h/", 12, MSG_NOSIGNAL), 12);
    }
    const std::size_t dropped = Lingering - instance::ConnectionsHeld;
    EXPECT_TRUE(runUntil([&] {
      std::size_t closed = 0;
      for (std::size_t i = 0; i < dropped; ++i) closed += closedByProgram(clients[i]) ? 1 : 0;
      return closed == dropped;
    })) << "the oldest lingering connections are dropped";
    for (std::size_t i = dropped; i < Lingering; ++i) EXPECT_FALSE(closedByProgram(clients[i])) << i;
    std::atomic<bool> handed{false};
    std::atomic<bool> finished{false};
    std::thread later([&] {
      handed = instance::handOver(path, {"gopher://real/"});
      finished = true;
    });
    EXPECT_TRUE(runUntil([&] { return finished.load() && !got.empty(); }));
    later.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(got, std::vector<std::string>{"gopher://real/"});
    for (const int fd : clients) ::close(fd);
  }
  {
    SCOPED_TRACE("a connection that does not send its batch in time is dropped");
    instance::Server server(std::chrono::milliseconds(100));
    ASSERT_TRUE(server.listen(path, [](std::vector<std::string>) {}));
    const int silent = connectClient();
    const int halfway = connectClient();
    ASSERT_EQ(::send(halfway, "Agopher://h/", 12, MSG_NOSIGNAL), 12);
    EXPECT_TRUE(runUntil([&] { return closedByProgram(silent) && closedByProgram(halfway); }))
        << "both are dropped";
    ::close(silent);
    ::close(halfway);
  }
}

TEST(InstanceChannel, AddressesReachTheRunningProgramInOrder) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  {
    instance::Server server;
    bool confirmed = false;
    const std::vector<std::string> sent{"gopher://b/", "", "gopher://a/1/x%09y", "-not-an-option"};
    EXPECT_EQ(handOverAndReceive(server, path, sent, confirmed), sent);
    EXPECT_TRUE(confirmed);
  }
  EXPECT_FALSE(isSocket(path)) << "a program that ends takes its socket along";
}

TEST(InstanceChannel, AStaleSocketIsReplaced) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  leaveStaleSocket(path);
  ASSERT_TRUE(isSocket(path));
  EXPECT_FALSE(instance::handOver(path, {"gopher://h/"})) << "nobody answers a stale socket";
  instance::Server server;
  bool confirmed = false;
  EXPECT_EQ(handOverAndReceive(server, path, {"gopher://h/"}, confirmed), std::vector<std::string>{"gopher://h/"});
  EXPECT_TRUE(confirmed);
}

TEST(InstanceChannel, ASocketThatAnswersIsLeftToItsProgram) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  instance::Server first;
  ASSERT_TRUE(first.listen(path, [](std::vector<std::string>) {}));
  // The first server answers from the event loop, so the second listens from another thread.
  std::atomic<bool> secondListened{true};
  QEventLoop loop;
  std::thread second([&] {
    instance::Server other;
    secondListened = other.listen(path, [](std::vector<std::string>) {});
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  second.join();
  EXPECT_FALSE(secondListened);
  EXPECT_TRUE(isSocket(path)) << "the running program keeps its socket";
}

TEST(InstanceChannel, AProgramOnItsWayOutRefusesAddressesButStillAnswers) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  instance::Server server;
  ASSERT_TRUE(server.listen(
      path, [](std::vector<std::string>) { ADD_FAILURE() << "a refused batch was received"; },
      [] { return false; }));
  std::atomic<bool> handed{true};
  std::atomic<bool> alive{false};
  QEventLoop loop;
  std::thread later([&] {
    handed = instance::handOver(path, {"gopher://h/"});
    alive = instance::handOver(path, {});
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  later.join();
  EXPECT_FALSE(handed) << "the later start runs a program of its own";
  EXPECT_TRUE(alive) << "and does not take this one's socket for a stale one";
}

// Something of ours listens at the socket but does not confirm the batch as the program does:
// the later start must not take its addresses for delivered.
TEST(InstanceChannel, OnlyAConfirmedBatchCountsAsHandedOver) {
  const struct {
    const char* name;
    std::string reply;  // written once the whole batch is in; then the peer closes
  } cases[] = {
      {"closes without a word", ""},
      {"answers something else", "no\n"},
      {"answers half the confirmation", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session("xcb", ":7");
    const std::string path = instance::socketPath();
    ASSERT_FALSE(path.empty());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    std::string received;
    std::thread peer([&] {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      char buf[256];
      // The batch ends with an empty item: two NULs in a row.
      while (received.size() < 2 || received.substr(received.size() - 2) != std::string(2, '\0')) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        received.append(buf, static_cast<std::size_t>(n));
      }
      if (!c.reply.empty()) {
        // A reply that never arrived would leave the case testing no reply at all.
        EXPECT_EQ(::send(fd, c.reply.data(), c.reply.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.reply.size()));
      }
      ::close(fd);
    });
    EXPECT_FALSE(instance::handOver(path, {"gopher://h/"}));
    peer.join();
    ::close(listener);
    EXPECT_EQ(received, std::string("Agopher://h/\0\0", 14)) << "the batch was sent whole";
  }
}

TEST(InstanceChannel, StartsOnOneDisplayTakeTurns) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  auto first = std::make_unique<instance::StartTurn>(path);
  ASSERT_TRUE(first->held());
  EXPECT_EQ(modeOf(path + ".lock"), 0600u);
  {
    SCOPED_TRACE("another display does not wait");
    Session elsewhere("xcb", ":8");
    instance::StartTurn other(instance::socketPath());
    EXPECT_TRUE(other.held());
  }
  EXPECT_FALSE(instance::StartTurn("").held()) << "no place for a socket, no turn";

  std::atomic<bool> firstDone{false};
  std::atomic<bool> secondHeld{false};
  std::atomic<bool> waitedForFirst{false};
  std::thread second([&] {
    instance::StartTurn turn(path);
    secondHeld = turn.held();
    waitedForFirst = firstDone.load();
  });
  // The second start waits while the first holds the turn.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(secondHeld);
  firstDone = true;
  first.reset();
  second.join();
  EXPECT_TRUE(secondHeld);
  EXPECT_TRUE(waitedForFirst);
}

TEST(InstanceChannel, NothingIsHandedWhereNoProgramListens) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(instance::handOver(path, {"gopher://h/"})) << "no socket";
  EXPECT_FALSE(instance::handOver("", {"gopher://h/"})) << "no place for one";
  {
    std::ofstream(path) << "not a socket";
  }
  EXPECT_FALSE(instance::handOver(path, {"gopher://h/"})) << "a plain file";
}

TEST(InstanceChannel, AnotherUserCannotReachTheProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  instance::Server server;
  ASSERT_TRUE(server.listen(path, [](std::vector<std::string>) { ADD_FAILURE() << "received"; }));
  // The folder keeps them out before any byte is sent; their own start finds no place for a
  // socket in our runtime directory and so runs a program of its own.
  EXPECT_TRUE(unprivileged::run([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    const int error = errno;
    ::close(fd);
    if (connected || error != EACCES) std::fprintf(stderr, "another user's connect: %s\n", std::strerror(error));
    return !connected && error == EACCES && instance::socketPath().empty();
  }));
}

// The folder keeps other users out; should a socket of another user still be found there, or
// another user's connection reach ours (a folder opened up after the program started), the
// check of the user at the other end keeps our addresses from them and theirs from us.
TEST(InstanceChannel, AddressesNeverCrossToOrFromAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
  {
    SCOPED_TRACE("a later start finds another user's program at the socket");
    Session session("xcb", ":7");
    const std::string path = instance::socketPath();
    ASSERT_FALSE(path.empty());
    const int listener = boundAt(path);
    ASSERT_EQ(asAnotherUser([&] { return ::listen(listener, 1); }), 0);
    std::atomic<bool> handed{true};
    std::thread later([&] { handed = instance::handOver(path, {"gopher://secret/"}); });
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the later start did not connect";
    const int fd = ::accept(listener, nullptr, nullptr);
    bool closed = false;
    const std::string received = readUntilClosed(fd, closed, std::chrono::seconds(1));
    ::close(fd);
    later.join();
    ::close(listener);
    EXPECT_EQ(received, "") << "our addresses went to another user's program";
    EXPECT_TRUE(closed) << "the later start kept the connection open";
    EXPECT_FALSE(handed);
  }
  {
    SCOPED_TRACE("another user's start reaches the running program");
    Session session("xcb", ":7");
    const std::string path = instance::socketPath();
    ASSERT_FALSE(path.empty());
    instance::Server server;
    bool received = false;
    ASSERT_TRUE(server.listen(path, [&](std::vector<std::string>) { received = true; }));
    ASSERT_EQ(::chmod(session.runtime().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(session.folder().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const int fd = asAnotherUser([&] { return connectedTo(path); });
    ASSERT_GE(fd, 0);
    const std::string batch = instance::batchOf({"gopher://planted/"});
    ASSERT_EQ(::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL), static_cast<ssize_t>(batch.size()));
    bool closed = false;
    EXPECT_EQ(readUntilClosed(fd, closed), "") << "another user's batch was confirmed";
    EXPECT_TRUE(closed) << "another user's connection was kept";
    ::close(fd);
    QCoreApplication::processEvents();
    EXPECT_FALSE(received) << "another user's addresses were opened";
  }
}

// A later start that ends before its batch is whole gets its connection closed, and the
// program still takes the next one's.
TEST(InstanceChannel, AConnectionThatEndsInTheMiddleOfABatchIsClosed) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  // A wait for the rest of a batch far longer than the test's own, so that only the end of
  // the connection can close it.
  instance::Server server(std::chrono::minutes(10));
  std::vector<std::vector<std::string>> received;
  ASSERT_TRUE(server.listen(path, [&](std::vector<std::string> batch) { received.push_back(std::move(batch)); }));
  const int fd = connectedTo(path);
  ASSERT_GE(fd, 0);
  const std::string half = instance::batchOf({"gopher://a/", "gopher://b/"}).substr(0, 16);
  ASSERT_EQ(::send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
  ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
  bool closed = false;
  EXPECT_EQ(readUntilClosed(fd, closed), "");
  EXPECT_TRUE(closed) << "the program kept a connection that can never finish its batch";
  ::close(fd);
  EXPECT_TRUE(received.empty());

  bool confirmed = false;
  std::atomic<bool> result{false};
  std::thread later([&] { result = instance::handOver(path, {"gopher://c/"}); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.empty() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  later.join();
  confirmed = result;
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"gopher://c/"}}));
}

// A socket at our path that is not a socket of ours is never removed to make room for ours.
TEST(InstanceChannel, OnlyAStaleSocketOfOursIsReplaced) {
  const struct {
    const char* name;
    bool plainFile;
    bool anotherUsers;
  } cases[] = {
      {"a plain file", true, false},
      {"another user's socket", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.anotherUsers && ::geteuid() != 0) continue;  // needs a second user
    Session session("xcb", ":7");
    const std::string path = instance::socketPath();
    ASSERT_FALSE(path.empty());
    if (c.plainFile) {
      std::ofstream(path) << "not a socket";
    } else {
      leaveStaleSocket(path);
      ASSERT_TRUE(unprivileged::giveToRunner(path));
    }
    instance::Server server;
    EXPECT_FALSE(server.listen(path, [](std::vector<std::string>) {}));
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << "removed";
    EXPECT_EQ(S_ISSOCK(st.st_mode), !c.plainFile);
    EXPECT_NE(st.st_uid == ::geteuid(), c.anotherUsers);
  }
}

TEST(InstanceChannel, BatchesAreReadAsLaterStartsSendThem) {
  using Kind = instance::Batch::Kind;
  const std::string two = instance::batchOf({"gopher://a/", "gopher://b/1x"});
  const struct {
    const char* name;
    std::string bytes;
    Kind kind;
    std::vector<std::string> addresses;
  } cases[] = {
      {"nothing yet", "", Kind::Partial, {}},
      {"an empty batch: is anybody there?", instance::batchOf({}), Kind::Whole, {}},
      {"two addresses in order", two, Kind::Whole, {"gopher://a/", "gopher://b/1x"}},
      {"the first address on its way", two.substr(0, 5), Kind::Partial, {}},
      {"the end mark on its way", two.substr(0, two.size() - 1), Kind::Partial, {}},
      {"an empty address", std::string("A\0\0", 3), Kind::Whole, {""}},
      {"bytes after the batch", two + "Ac\0", Kind::Whole, {"gopher://a/", "gopher://b/1x"}},
      {"an item without its mark", std::string("gopher://a/\0\0", 13), Kind::Foreign, {}},
      {"a bad item after a good one", std::string("Aa\0Bb\0\0", 8), Kind::Foreign, {}},
      {"more than a program of ours sends", "A" + std::string(instance::BatchMax, 'x'),
       Kind::Foreign, {}},
      {"a whole batch one byte past the limit", instance::batchOf({std::string(instance::BatchMax - 2, 'x')}),
       Kind::Foreign, {}},
      {"a whole batch exactly at the limit", instance::batchOf({std::string(instance::BatchMax - 3, 'x')}),
       Kind::Whole, {std::string(instance::BatchMax - 3, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const instance::Batch batch = instance::readBatch(c.bytes);
    EXPECT_EQ(batch.kind, c.kind);
    // Compared whole, told by their sizes: some are a mebibyte long.
    std::string sizes;
    for (const std::string& a : batch.addresses) sizes += std::to_string(a.size()) + " ";
    EXPECT_TRUE(batch.addresses == c.addresses) << "addresses of sizes " << sizes;
  }
}

TEST(InstanceChannel, TheSocketGoesWithItsProgram) {
  Session session("xcb", ":7");
  const std::string path = instance::socketPath();
  ASSERT_FALSE(path.empty());
  {
    instance::Server server;
    ASSERT_TRUE(server.listen(path, [](std::vector<std::string>) {}));
    EXPECT_TRUE(isSocket(path));
  }
  EXPECT_FALSE(isSocket(path)) << "a program that ended leaves no socket";
  // One that another program put in its place meanwhile is that program's.
  {
    instance::Server server;
    ASSERT_TRUE(server.listen(path, [](std::vector<std::string>) {}));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    leaveStaleSocket(path);
  }
  EXPECT_TRUE(isSocket(path));
}

}  // namespace
