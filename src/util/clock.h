// Time texts and identifiers shared by every layer. All functions are thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::util {

// RFC 3339 UTC time "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+00:00": no fraction when
// `nanos` is 0, else the fewest of 3, 6 or 9 digits that hold it exactly.
std::string format_rfc3339(std::int64_t unix_seconds, std::uint32_t nanos);
// The current UTC time in that form.
std::string now_rfc3339();

// The local time of `unix_seconds` laid out by strftime's `pattern` (at most 63 bytes of output).
// The zone is the one glibc read at its first use of TZ; call tzset() after changing TZ.
std::string format_local_time(std::int64_t unix_seconds, const char* pattern);

// Local time as "%Y-%m-%d %H:%M:%S" (no fraction, no zone), as the log writes it.
std::string format_log_time(std::int64_t unix_seconds);
std::string local_log_time();

// A random version-4 UUID: 36 lower-case characters with hyphens.
std::string new_uuid();
// Whether `text` has new_uuid's form: lower-case hex digits in groups of 8, 4, 4, 4 and 12
// joined by hyphens (version and variant digits not checked).
bool is_uuid_text(std::string_view text);

}  // namespace velmora::util
