// One whole (not streamed) chat-completions exchange, reduced to the text the model answered.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "services/default_model.h"
#include "services/http_status.h"

namespace velmora::services {

// The caller's error texts.
struct AnswerTexts {
  std::string_view request_failed;  // "{request_failed}: {cause}" when no response came
  StatusFallback status_fallback;   // for a failed status without a shared message
  std::string_view no_content;      // when choices[0].message.content is not a string
};

// Posts `body` to the chat-completions URL of `model` and returns choices[0].message.content of
// the reply (only the first choice counts; the bytes are read as UTF-8 whatever Content-Type
// says). Errors, in order: "{request_failed}: {cause}", the failed-status message, "解析 AI 响应失败:
// {cause}" for a reply that breaks off or does not parse, then `no_content`. Blocks on the
// network; take no lock around it.
std::expected<std::string, std::string> request_answer(const ModelAccess& model, std::string_view body,
                                                       const AnswerTexts& texts);

}  // namespace velmora::services
