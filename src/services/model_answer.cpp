/*
 * Makes one non-streamed chat-completions call and extracts its answer. request_answer builds the
 * URL, posts with default hooks so the whole body is collected, and checks in turn for no
 * response, a failed status, a broken body and unparsable JSON. answer_content then walks to the
 * first choice's message content.
 */
#include "services/model_answer.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/document.h"
#include "services/model_endpoint.h"
#include "services/model_transport.h"

namespace velmora::services {
namespace {

// `content` of `message` of the first element of `choices`, when every step has its type.
std::string* answer_content(nlohmann::json& doc) {
  // Each step checks both presence and type, so a reply of any other shape yields null instead of
  // throwing; a "content" of null also counts as missing.
  if (!doc.is_object()) return nullptr;
  auto choices = doc.find("choices");
  if (choices == doc.end() || !choices->is_array() || choices->empty()) return nullptr;
  auto& first = choices->front();
  if (!first.is_object()) return nullptr;
  auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return nullptr;
  auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return nullptr;
  // The pointer refers into `doc`; request_answer moves the string out before `doc` is destroyed.
  return &content->get_ref<std::string&>();
}

}  // namespace

std::expected<std::string, std::string> request_answer(const ModelAccess& model, std::string_view body,
                                                       const AnswerTexts& texts) {
  const std::string url = build_chat_completions_url(model.api_base_url);
  // No hooks are passed, so the body is read whole and the call cannot be ended early.
  const TransferResult result = post_model_request({url, model.api_key, body});
  if (result.end == TransferEnd::kNoResponse)
    return std::unexpected(fmt::format("{}: {}", texts.request_failed, result.error));
  // The status is judged before the body's completeness: a failed status whose body broke off
  // still gets its message, with an empty body text.
  if (!result.head.success()) return std::unexpected(failed_status_message(result, texts.status_fallback));
  if (result.end != TransferEnd::kCompleted) return std::unexpected(fmt::format("解析 AI 响应失败: {}", result.error));
  auto doc = json::parse_document(result.body);
  if (!doc) return std::unexpected(fmt::format("解析 AI 响应失败: {}", doc.error()));
  std::string* content = answer_content(*doc);
  if (content == nullptr) return std::unexpected(std::string(texts.no_content));
  return std::move(*content);
}

}  // namespace velmora::services
