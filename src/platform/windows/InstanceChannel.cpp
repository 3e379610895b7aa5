#include "platform/windows/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <list>

#include "platform/windows/WindowSupport.h"
#include "platform/windows/WindowsObject.h"

namespace instance {

// The sockets are watched by Qt's event loop, so that a later start is answered from whatever
// loop runs, also inside a fetch or a dialog.
struct Server::Impl {
  // One later start's connection, until its batch is answered, it goes away, or its time to
  // send the batch is up.
  struct Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
    std::string buffer;
  };

  explicit Impl(std::chrono::milliseconds wait) : batchWait(wait) {}

  std::chrono::milliseconds batchWait;

  int listenFd = -1;
  std::string path;
  struct stat bound {};
  std::unique_ptr<QSocketNotifier> acceptNotifier;
  std::list<Connection> connections;
  Receiver received;
  Arrival arrived;

  ~Impl() {
    for (Connection& c : connections) {
      c.notifier.reset();
      c.deadline.reset();
      ::close(c.fd);
    }
    if (listenFd < 0) return;
    acceptNotifier.reset();
    ::close(listenFd);
    // The socket goes with the program, unless another program has put its own in its place.
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == bound.st_dev && now.st_ino == bound.st_ino)
      ::unlink(path.c_str());
  }

  void watch(int fd) {
    acceptNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(acceptNotifier.get(), &QSocketNotifier::activated, [this] { acceptAll(); });
  }

  void acceptAll() {
    for (;;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;  // nothing more waiting, or a connection that went away before we took it
      }
      if (peerUser(fd) != static_cast<long>(::geteuid())) {
        ::close(fd);
        continue;
      }
      // A later start sends its batch at once; connections that linger make room for new
      // ones, oldest first, so that lingering ones never keep a real start out.
      if (connections.size() >= ConnectionsHeld) drop(connections.begin());
      connections.emplace_back();
      auto it = std::prev(connections.end());
      it->fd = fd;
      it->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(it->notifier.get(), &QSocketNotifier::activated, [this, it] { readFrom(it); });
      it->deadline = std::make_unique<QTimer>();
      it->deadline->setSingleShot(true);
      QObject::connect(it->deadline.get(), &QTimer::timeout, [this, it] { drop(it); });
      it->deadline->start(batchWait);
    }
  }

  // Closes the connection. Its notifier or its timer may be the one whose signal runs now:
  // they go once control is back in the event loop.
  void drop(std::list<Connection>::iterator it) {
    it->notifier->setEnabled(false);
    it->notifier.release()->deleteLater();
    it->deadline->stop();
    it->deadline.release()->deleteLater();
    ::close(it->fd);
    connections.erase(it);
  }

  void readFrom(std::list<Connection>::iterator it) {
    bool ended = false;
    for (;;) {
      char chunk[4096];
      const ssize_t n = ::recv(it->fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        it->buffer.append(chunk, static_cast<std::size_t>(n));
        if (it->buffer.size() > BatchMax) {
          drop(it);
          return;
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    Batch batch = readBatch(it->buffer);
    if (batch.kind == Batch::Kind::Foreign || (batch.kind == Batch::Kind::Partial && ended)) {
      drop(it);
      return;
    }
    if (batch.kind == Batch::Kind::Partial) return;  // the rest is still on its way
    std::vector<std::string> addresses = std::move(batch.addresses);
    if (!addresses.empty() && arrived && !arrived()) {
      drop(it);  // refused unanswered
      return;
    }
    sendAll(it->fd, Reply);
    drop(it);
    if (addresses.empty() || !received) return;
    runWhenUnwound([receiver = received, addresses = std::move(addresses)]() mutable {
      receiver(std::move(addresses));
    });
  }
};

Server::Server(std::chrono::milliseconds batchWait) : d_(std::make_unique<Impl>(batchWait)) {}
Server::~Server() = default;

bool Server::listen(const std::string& path, Receiver received, Arrival arrived) {
  if (path.empty() || d_->listenFd >= 0) return false;
  int fd = listenAt(path);
  if (fd < 0) {
    if (errno != EADDRINUSE) return false;
    // A program that answers keeps its socket; one left by a crash answers no one.
    if (handOver(path, {})) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
      return false;
    ::unlink(path.c_str());
    fd = listenAt(path);
    if (fd < 0) return false;
  }
  d_->listenFd = fd;
  d_->path = path;
  ::lstat(path.c_str(), &d_->bound);
  d_->received = std::move(received);
  d_->arrived = std::move(arrived);
  d_->watch(fd);
  return true;
}

void bringToFront(TWindowsObject* window) {
  QWidget* widget = window != nullptr ? window->HWindow() : nullptr;
  if (widget == nullptr) return;
  widget = widget->window();
  if (widget->isMinimized()) widget->showNormal();
  widget->raise();
  // While a dialog waits for its answer the frame cannot take the keyboard: the dialog does.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != widget) {
    modal->raise();
    modal->activateWindow();
    return;
  }
  widget->activateWindow();
}

}  // namespace instance
