/*
 * Turns an error reported inside an event stream into a user message. Each line reader parses its
 * text as JSON, picks the error value and passes it to stream_error_message. That function uses a
 * whole 400–599 status from code or status when there is one, and the model-error format
 * otherwise.
 */
#include "services/stream_error.h"

#include <cmath>

#include <fmt/format.h>

#include "json/document.h"
#include "services/failure_texts.h"
#include "services/http_status.h"

namespace velmora::services {
namespace {

// A whole number from 400 to 599 in `member` of `error`, else 0.
int status_member(const nlohmann::json& error, const char* member) {
  const auto it = error.find(member);
  if (it == error.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  // JSON numbers arrive as double: 429 and 429.0 give 429, while 429.5, 600 or the string "429"
  // give 0.
  if (value < 400 || value > 599 || value != std::floor(value)) return 0;
  return static_cast<int>(value);
}

std::string error_text(const nlohmann::json& error) {
  const nlohmann::json* text = &error;
  if (error.is_object()) {
    const auto it = error.find("message");
    text = it != error.end() ? &*it : nullptr;
  }
  // An object whose message is empty or not a string, such as {"message":""}, falls back to its
  // whole compact JSON.
  if (text != nullptr && text->is_string() && !text->get_ref<const std::string&>().empty())
    return text->get<std::string>();
  return json::write_document(error);
}

}  // namespace

std::string stream_error_message(const nlohmann::json& error) {
  if (error.is_object()) {
    int status = status_member(error, "code");
    if (status == 0) status = status_member(error, "status");
    if (status != 0) return ai_status_message(status, error_text(error), texts::kRequestFailed);
  }
  return fmt::format(texts::kModelError, error_text(error));
}

std::optional<std::string> error_line_failure(std::string_view rest) {
  auto doc = json::parse_document(rest);
  if (!doc || !doc->is_object()) return std::nullopt;
  return stream_error_message(*doc);
}

std::optional<std::string> data_line_failure(std::string_view payload) {
  if (payload.find("\"error\"") == std::string_view::npos) return std::nullopt;
  auto doc = json::parse_document(payload);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto it = doc->find("error");
  // A null or numeric error member gives nothing, so the line goes on as ordinary data.
  if (it == doc->end() || !(it->is_object() || it->is_string())) return std::nullopt;
  return stream_error_message(*it);
}

}  // namespace velmora::services
