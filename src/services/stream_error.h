// Errors a provider reports inside a 2xx event stream, after its head announced success: an
// "error:" line holding a JSON object, or a data line whose JSON object has an `error` member that
// is an object or a string (`"error": null` is no error). Pure and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::services {

// The message for one reported error value. An object whose `code`, else `status`, is a whole
// number from 400 to 599 is given that status's shared message (ai_status_message with the chat
// stream's fallback "请求失败 ({}): {}"), the error's text as the body text; any other error gives
// "模型返回错误: {text}". The text is the object's `message` member, or the string itself, when
// that is a non-empty string; else the error's compact JSON.
std::string stream_error_message(const nlohmann::json& error);

// The text after "error:" (trimmed): the message when it is one JSON object, else nothing.
std::optional<std::string> error_line_failure(std::string_view rest);

// The text after "data: ": the message when it is a JSON object with an `error` member that is an
// object or a string, else nothing. Lines without the bytes "error" in quotes are not parsed, so a
// delta line costs one substring search.
std::optional<std::string> data_line_failure(std::string_view payload);

}  // namespace velmora::services
