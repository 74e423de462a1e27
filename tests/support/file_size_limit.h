// A lowered RLIMIT_FSIZE for the whole process, for tests of writes that fail part-way.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace velmora::testing {

// Lowers RLIMIT_FSIZE (which binds root too) with SIGXFSZ ignored, so that a write past `bytes`
// fails with EFBIG; restores both on destruction. Binds every thread's writes, the log and the
// database included: keep the limit above what the rest of the test writes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace velmora::testing
