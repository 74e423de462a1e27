// The model connection test: one tiny non-streamed request to a model entry the page names.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "services/model_transport.h"

namespace velmora {

class Router;

// Posts {"max_tokens":5,"messages":[{"content":"Hi","role":"user"}],"model":…,"stream":false}.
// Any 2xx head answers "连接成功: {model_name}" without reading the body; 404 gives
// "模型不存在或 Base URL 错误 ({status})"; other statuses the shared messages with
// "请求失败 ({}): {}"; a request not sent or unanswered, or connecting for longer than
// `connect_limit`, "网络请求失败: {}". Touches no state; no other time-out; no error text holds the
// key.
std::expected<std::string, std::string> test_api_connection(
    std::string_view api_key, std::string_view base_url, std::string_view model_name,
    std::chrono::milliseconds connect_limit = services::kConnectLimit);

void register_connection_test_commands(Router& router);

}  // namespace velmora
