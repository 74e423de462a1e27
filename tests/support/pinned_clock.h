// A clock that tests set by hand. Installed as the time source for its lifetime.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/time_source.h"

namespace velmora::testing {

class PinnedClock final : public TimeSource {
 public:
  explicit PinnedClock(std::int64_t seconds) : seconds_(seconds) { set_time_source(this); }
  ~PinnedClock() override { set_time_source(nullptr); }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;

  Instant now() const override { return {seconds_.load(), nanos_.load()}; }
  void set(std::int64_t seconds, std::uint32_t nanos = 0) {
    seconds_ = seconds;
    nanos_ = nanos;
  }
  void advance(std::int64_t seconds) { seconds_ += seconds; }

 private:
  std::atomic<std::int64_t> seconds_;
  std::atomic<std::uint32_t> nanos_{0};
};

}  // namespace velmora::testing
