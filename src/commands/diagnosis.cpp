/*
 * Runs a card diagnosis. The default model is read first, then the page's messages are parsed, and
 * one non-streamed request built from them goes to request_answer. The answer text becomes the
 * command's reply.
 */
#include "commands/diagnosis.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/outcome.h"
#include "core/router.h"
#include "core/state.h"
#include "json/document.h"
#include "models/wire.h"
#include "services/default_model.h"
#include "services/model_answer.h"

namespace velmora {

namespace {

// Used when an answer arrives but holds no content to extract.
constexpr std::string_view kNoContent = "AI 响应格式异常：无法提取诊断内容";

}  // namespace

std::expected<std::string, std::string> diagnose_card(DbState& db, std::string_view messages_json) {
  auto target = services::read_default_model(db);  // the lock is released before anything below
  if (!target) return std::unexpected(std::move(target.error()));
  auto messages = chat_completion_messages_from_json(messages_json);
  if (!messages) return std::unexpected(fmt::format("解析消息 JSON 失败: {}", messages.error()));

  // nlohmann::json sorts object keys, so the body reads messages, model, stream.
  nlohmann::json body = nlohmann::json::object();
  body["messages"] = chat_completion_messages_to_value(*messages);
  body["model"] = target->model_name;
  body["stream"] = false;
  // The three texts are the failure prefix, the status format with two placeholders, and the
  // empty-content message.
  return services::request_answer(*target, json::write_document(body),
                                  {"诊断请求失败", "诊断请求失败 ({}): {}", kNoContent});
}

void register_diagnosis_commands(Router& router) {
  router.add("diagnose_card",
             [](Call& call) -> Outcome { return text_outcome(diagnose_card(call.db(), call.text("messagesJson"))); });
}

}  // namespace velmora
