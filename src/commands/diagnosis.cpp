#include "commands/diagnosis.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "db/settings_queries.h"
#include "json/document.h"
#include "models/wire.h"
#include "services/default_model.h"
#include "services/model_endpoint.h"
#include "services/model_transport.h"

namespace velmora {

namespace {

constexpr std::string_view kNoContent = "AI 响应格式异常：无法提取诊断内容";

// The member `key` of an object, or null.
const nlohmann::json* member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// choices[0].message.content when it is a string; only the first choice counts.
std::expected<std::string, std::string> answer_of(const nlohmann::json& reply) {
  const nlohmann::json* choices = member(reply, "choices");
  if (choices == nullptr || !choices->is_array() || choices->empty()) return std::unexpected(std::string(kNoContent));
  const nlohmann::json* message = member(choices->front(), "message");
  const nlohmann::json* content = message != nullptr ? member(*message, "content") : nullptr;
  if (content == nullptr || !content->is_string()) return std::unexpected(std::string(kNoContent));
  return content->get<std::string>();
}

}  // namespace

std::expected<std::string, std::string> diagnose_card(DbState& db, std::string_view messages_json) {
  auto target = services::read_default_model(db);  // the lock is released before anything below
  if (!target) return std::unexpected(std::move(target.error()));
  auto messages = chat_completion_messages_from_json(messages_json);
  if (!messages) return std::unexpected(fmt::format("解析消息 JSON 失败: {}", messages.error()));

  nlohmann::json body = nlohmann::json::object();
  body["messages"] = chat_completion_messages_to_value(*messages);
  body["model"] = target->model_name;
  body["stream"] = false;
  const std::string url = services::build_chat_completions_url(target->api_base_url);
  const std::string text = json::write_document(body);
  const services::TransferResult result = services::post_model_request({url, target->api_key, text});

  if (result.end == services::TransferEnd::kNoResponse)
    return std::unexpected(fmt::format("诊断请求失败: {}", result.error));
  if (!result.head.success()) return std::unexpected(services::failed_status_message(result, "诊断请求失败 ({}): {}"));
  if (result.end != services::TransferEnd::kCompleted)
    return std::unexpected(fmt::format("解析 AI 响应失败: {}", result.error));
  // The raw bytes as UTF-8, whatever Content-Type says.
  auto reply = json::parse_document(result.body);
  if (!reply) return std::unexpected(fmt::format("解析 AI 响应失败: {}", reply.error()));
  return answer_of(*reply);
}

void register_diagnosis_commands(Router& router) {
  router.add("diagnose_card",
             [](Call& call) -> Outcome { return text_outcome(diagnose_card(call.db(), call.text("messagesJson"))); });
}

}  // namespace velmora
