/*
 * Readings go through an atomically published pointer. A test installs a TimeSource with
 * set_time_source, and current_instant uses it, or the realtime system clock when none is
 * installed.
 */
#include "core/time_source.h"

#include <time.h>

#include <atomic>

#include "util/clock.h"

namespace velmora {
namespace {

std::atomic<const TimeSource*> installed{nullptr};

Instant system_now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  // clock_gettime keeps tv_nsec within 0 to 999'999'999, which matches Instant's range.
  return {static_cast<std::int64_t>(ts.tv_sec), static_cast<std::uint32_t>(ts.tv_nsec)};
}

}  // namespace

Instant current_instant() {
  const TimeSource* source = installed.load(std::memory_order_acquire);
  return source != nullptr ? source->now() : system_now();
}

std::string current_rfc3339() {
  Instant t = current_instant();
  return util::format_rfc3339(t.seconds, t.nanos);
}

void set_time_source(const TimeSource* source) { installed.store(source, std::memory_order_release); }

}  // namespace velmora
