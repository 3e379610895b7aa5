#include "app/ReadySignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/AppState.h"
#include "platform/windows/PaintNotice.h"
#include "platform/windows/WindowsObject.h"

namespace {

// The descriptor the variable names, or -1; the variable is dropped either way. Only a plain
// descriptor number past the standard three; anything else is ignored.
int takeDescriptor(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return -1;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  const bool plain = end != text && *end == '\0' && fd >= 3 && fd <= 1'000'000;
  ::unsetenv(variable);
  return plain ? static_cast<int>(fd) : -1;
}

void writeCount(int fd, int entries) {
  const std::string line = std::to_string(entries) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
}

}  // namespace

void announceMenuShown(TWindowsObject& list, int entries) {
  if (const int fd = takeDescriptor(ReadyVariable); fd >= 0) {
    afterNextPaint(list, [fd, entries] {
      writeCount(fd, entries);
      ::close(fd);
    });
  }
  int& every = app().menusShownFd;
  if (every == -2) {
    every = takeDescriptor(MenusShownVariable);
    // Not for the programs this one starts: they would hold the starter's pipe open.
    if (every >= 0 && ::fcntl(every, F_SETFD, FD_CLOEXEC) != 0) every = -1;
  }
  if (every >= 0) afterNextPaint(list, [fd = every, entries] { writeCount(fd, entries); });
}
