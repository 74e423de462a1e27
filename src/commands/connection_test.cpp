/*
 * Checks that a model entry answers. test_api_connection builds a five-token, non-streamed chat
 * request and posts it to the chat-completions URL derived from the base URL. It then turns the
 * response head into a success line or an error text. register_connection_test_commands exposes it
 * with the default connect limit.
 */
#include "commands/connection_test.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/outcome.h"
#include "core/router.h"
#include "json/document.h"
#include "services/failure_texts.h"
#include "services/model_endpoint.h"
#include "services/model_transport.h"

namespace velmora {

std::expected<std::string, std::string> test_api_connection(std::string_view api_key, std::string_view base_url,
                                                            std::string_view model_name,
                                                            std::chrono::milliseconds connect_limit) {
  // nlohmann::json objects keep their keys sorted, so the body is written as max_tokens, messages,
  // model, stream whatever the insertion order.
  nlohmann::json body = nlohmann::json::object();
  body["max_tokens"] = 5;
  body["messages"] = nlohmann::json::array({{{"content", "Hi"}, {"role", "user"}}});
  body["model"] = model_name;
  body["stream"] = false;
  const std::string url = services::build_chat_completions_url(base_url);
  const std::string text = json::write_document(body);
  services::TransferHooks hooks;
  // A 2xx head skips the body, since success needs nothing from it; any other status reads the
  // whole body for the failure message built below.
  hooks.on_head = [](const services::ResponseHead& head) {
    return head.success() ? services::BodyMode::kSkip : services::BodyMode::kWhole;
  };
  const services::TransferResult result = services::post_model_request({url, api_key, text}, hooks, connect_limit);

  // kNoResponse covers a request that was never answered; result.error carries its cause into the
  // message.
  if (result.end == services::TransferEnd::kNoResponse)
    return std::unexpected(fmt::format(services::texts::kNetworkFailed, result.error));
  if (result.head.success()) return fmt::format("连接成功: {}", model_name);
  // 404 gets its own text, naming a missing model or a wrong base URL, instead of the generic
  // status message.
  if (result.head.status == 404)
    return std::unexpected(fmt::format(services::texts::kModelMissing, services::http_status_text(404)));
  return std::unexpected(services::failed_status_message(result, services::texts::kRequestFailed));
}

void register_connection_test_commands(Router& router) {
  router.add("test_api_connection", [](Call& call) -> Outcome {
    return text_outcome(test_api_connection(call.text("apiKey"), call.text("baseUrl"), call.text("modelName")));
  });
}

}  // namespace velmora
