// Replies of the fake model provider as the page's flows script them: server-sent events of
// chat-completion deltas, closed by [DONE].
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_provider/fake_provider.h"

namespace velmora::e2e {

// One server-sent event carrying `delta`.
inline std::string sse(const std::string& delta) {
  using nlohmann::json;
  return "data: " + json{{"choices", json::array({{{"delta", {{"content", delta}}}}})}}.dump() + "\n\n";
}

// A streamed reply made of `steps` (writes of sse() text, pauses, gates); closed by [DONE]
// unless it breaks off (`done` false).
inline testing::ScriptedResponse stream(std::vector<testing::Step> steps, bool done = true) {
  testing::ScriptedResponse r;
  r.headers = {{"Content-Type", "text/event-stream"}};
  r.steps = std::move(steps);
  if (done) r.steps.push_back(testing::Step::write("data: [DONE]\n\n"));
  return r;
}

// A reply of one delta, `text`.
inline testing::ScriptedResponse reply(const std::string& text) { return stream({testing::Step::write(sse(text))}); }

}  // namespace velmora::e2e
