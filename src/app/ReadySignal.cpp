#include "app/ReadySignal.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/windows/PaintNotice.h"
#include "platform/windows/WindowsObject.h"

void announceMenuShown(TWindowsObject& list, int entries) {
  const char* text = std::getenv(ReadyVariable);
  if (text == nullptr) return;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  ::unsetenv(ReadyVariable);
  // Only a plain descriptor number past the standard three; anything else is ignored.
  if (end == text || *end != '\0' || fd < 3 || fd > 1'000'000) return;
  afterNextPaint(list, [fd = static_cast<int>(fd), entries] {
    const std::string line = std::to_string(entries) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
  });
}
