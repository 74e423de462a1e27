// Reading a whole file that must hold UTF-8 text.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::services {

// The cause given for file bytes that are not UTF-8 (they carry no errno).
inline constexpr std::string_view kNotUtf8Cause = "stream did not contain valid UTF-8";

// The whole regular file at `path`. Errors: "{phrase}: {system error text}" when it cannot be read
// (read_whole_file's refusals included: "No such device" for a device, "Invalid argument" for a
// FIFO), "{phrase}: stream did not contain valid UTF-8" when its bytes are not UTF-8. Thread-safe.
std::expected<std::string, std::string> read_utf8_file(const std::string& path, std::string_view phrase);

}  // namespace velmora::services
