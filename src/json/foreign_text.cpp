#include "json/foreign_text.h"

#include <fmt/format.h>

namespace velmora::json {

std::expected<nlohmann::json, std::string> parse_foreign_text(std::string_view text) {
  // Each exception's what() quotes the offending token, so none is passed on.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return std::unexpected(fmt::format("parse error at byte {}", e.byte));
  } catch (const nlohmann::json::out_of_range&) {
    return std::unexpected("number out of range");
  } catch (const nlohmann::json::exception&) {
    return std::unexpected("invalid JSON");
  }
}

}  // namespace velmora::json
