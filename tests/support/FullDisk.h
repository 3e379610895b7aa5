#pragma once
// A disk that fills up after a number of bytes: files this process writes cannot grow past
// that size while it lives (writes past it fail with EFBIG instead of raising SIGXFSZ).

#include <sys/resource.h>

#include <csignal>

class FullDiskAfter {
 public:
  explicit FullDiskAfter(rlim_t bytes) {
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FullDiskAfter() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FullDiskAfter(const FullDiskAfter&) = delete;
  FullDiskAfter& operator=(const FullDiskAfter&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};
