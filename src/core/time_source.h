// The one injectable clock that file stamps and card times are read from.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct Instant {
  std::int64_t seconds = 0;  // since the Unix epoch, UTC
  std::uint32_t nanos = 0;   // 0 .. 999'999'999
};

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Thread-safe.
  virtual Instant now() const = 0;
};

// The installed source; the system clock unless a test installed another.
Instant current_instant();
// RFC 3339 UTC text of current_instant().
std::string current_rfc3339();

// Installs `source` (nullptr: the system clock again). The source must outlive every reading;
// install only while no reading can run concurrently (tests, between calls).
void set_time_source(const TimeSource* source);

}  // namespace velmora
