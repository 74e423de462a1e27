/*
 * Formats times as RFC 3339 UTC text or as local strftime text, and makes and checks lower-case
 * UUID strings. Conversions use the reentrant gmtime_r and localtime_r. now_rfc3339 splits the
 * system clock's nanoseconds into the whole seconds and fraction that format_rfc3339 takes.
 */
#include "util/clock.h"

#include <uuid/uuid.h>

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace velmora::util {

std::string format_rfc3339(std::int64_t unix_seconds, std::uint32_t nanos) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                tm.tm_hour, tm.tm_min, tm.tm_sec);
  // For example, 2000000 ns gives ".002", 1500000 gives ".001500", and 0 gives no fraction.
  if (nanos % 1'000'000 == 0) {
    if (nanos != 0) out += fmt::format(".{:03}", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0) {
    out += fmt::format(".{:06}", nanos / 1'000);
  } else {
    out += fmt::format(".{:09}", nanos);
  }
  out += "+00:00";
  return out;
}

std::string now_rfc3339() {
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t rest = ns % 1'000'000'000;
  // Division truncates toward zero, so -1.5 s would give secs -1 and rest -500000000; this moves
  // it to secs -2 and rest 500000000.
  if (rest < 0) {
    rest += 1'000'000'000;
    --secs;
  }
  return format_rfc3339(secs, static_cast<std::uint32_t>(rest));
}

std::string local_log_time() { return format_log_time(std::time(nullptr)); }

std::string format_local_time(std::int64_t unix_seconds, const char* pattern) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
  // strftime returns 0 when the text does not fit in 63 bytes plus the NUL, so an overlong result
  // becomes an empty string.
  return std::string(buf, n);
}

std::string format_log_time(std::int64_t unix_seconds) { return format_local_time(unix_seconds, "%Y-%m-%d %H:%M:%S"); }

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string new_uuid() {
  uuid_t id;
  ::uuid_generate_random(id);
  char text[37];
  ::uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace velmora::util
