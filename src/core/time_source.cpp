#include "core/time_source.h"

#include <atomic>
#include <chrono>

#include "core/clock.h"

namespace velmora {
namespace {

std::atomic<const TimeSource*> installed{nullptr};

Instant system_now() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t rest = ns % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --secs;
  }
  return {secs, static_cast<std::uint32_t>(rest)};
}

}  // namespace

Instant current_instant() {
  const TimeSource* source = installed.load(std::memory_order_acquire);
  return source != nullptr ? source->now() : system_now();
}

std::string current_rfc3339() {
  Instant t = current_instant();
  return format_rfc3339(t.seconds, t.nanos);
}

void set_time_source(const TimeSource* source) { installed.store(source, std::memory_order_release); }

}  // namespace velmora
