// A FIFO that nobody writes to, for reads that must refuse one instead of waiting for a writer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/deadline.h"

namespace velmora::testing {

// Made at `path` (which must not exist) and left there. A reader that waits in open() for a
// writer, as a regression would, gets one after kGenerousDeadline that writes nothing and
// closes: the read then ends empty and the test fails on its answer instead of hanging.
class SilentFifo {
 public:
  explicit SilentFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  HangBreaker writer_{[this] { ::close(::open(path_.c_str(), O_WRONLY | O_NONBLOCK)); }};
};

}  // namespace velmora::testing
