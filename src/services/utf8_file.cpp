/*
 * Reads a whole file and accepts it only as valid UTF-8. A read failure or bytes that are not
 * UTF-8 become "{phrase}: {cause}", and valid bytes are returned unchanged.
 */
#include "services/utf8_file.h"

#include <fmt/format.h>

#include "core/durable_file.h"
#include "util/system_error.h"
#include "util/utf8.h"

namespace velmora::services {

std::expected<std::string, std::string> read_utf8_file(const std::string& path, std::string_view phrase) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(fmt::format("{}: {}", phrase, util::system_error_text(bytes.error())));
  if (!util::is_valid_utf8(*bytes)) return std::unexpected(fmt::format("{}: {}", phrase, kNotUtf8Cause));
  return std::move(*bytes);
}

}  // namespace velmora::services
