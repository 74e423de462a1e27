// The fake provider's side of `ai_translate` for the page's flows and benchmark: answers a
// translation request with its own batch, every value prefixed, as the model's message. Any
// other whole (non-streamed) answer is a completion() too.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/fake_provider/fake_provider.h"

namespace velmora::e2e {

// The batch a translation request carries: the JSON text after the prompt's blank line.
inline nlohmann::ordered_json translation_batch(const testing::RecordedRequest& request) {
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("messages")) return nullptr;
  const std::string prompt = body["messages"][0].value("content", "");
  const std::size_t blank = prompt.find("\n\n");
  if (blank == std::string::npos) return nullptr;
  return nlohmann::ordered_json::parse(prompt.substr(blank + 2), nullptr, false);
}

// A whole (non-streamed) chat completion whose message is `content`.
inline testing::ScriptedResponse completion(std::string_view content) {
  const nlohmann::json reply = {{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}};
  return {.status = 200,
          .headers = {{"Content-Type", "application/json"}},
          .framing = testing::Framing::kContentLength,
          .steps = {testing::Step::write(reply.dump())}};
}

// The request's batch with `prefix` before every text, in the batch's key order.
inline testing::ScriptedResponse translated(const testing::RecordedRequest& request, const std::string& prefix) {
  nlohmann::ordered_json batch = translation_batch(request);
  if (!batch.is_object()) return {.status = 400, .steps = {testing::Step::write("not a translation request")}};
  for (auto& [key, value] : batch.items())
    if (value.is_string()) value = prefix + value.get<std::string>();
  return completion(batch.dump());
}

}  // namespace velmora::e2e
