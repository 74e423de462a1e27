// One POST to a model provider's chat-completions endpoint over libcurl, shared by the streaming
// chat, card diagnosis, the connection test and translation.
//
// Each call uses its own easy handle and blocks the calling thread until the transfer ends; calls
// on different threads are independent. Connecting (name resolution, TCP, a proxy's tunnel and the
// TLS handshake of each connection, redirects included) is limited, by default to kConnectLimit;
// past it the call ends as kNoResponse with libcurl's text. Nothing else has a time-out: only a
// call with TransferHooks::stop_requested can be ended early, while it connects, waits for the
// final head or its body streams (BodyMode::kStream). Proxies come from the environment as libcurl
// reads them; redirects are followed (at most 10, http and https only) and Authorization is not
// sent to another host, port or scheme. Nothing here logs or echoes the key, the body or a request.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "services/http_status.h"

namespace velmora::services {

// Initialises libcurl once per process; later calls do nothing. Call it at start-up, before other
// threads exist; post_model_request() calls it as well.
void init_model_transport();

// Borrowed by post_model_request() for the whole call.
struct ModelRequest {
  // The endpoint, normally build_chat_completions_url(base URL). C0 controls and spaces at both
  // ends and TAB/LF/CR inside are dropped, then only "http://" and "https://" are accepted.
  std::string_view url;
  // Sent as "Authorization: Bearer {api_key}" ("Bearer " alone for an empty key). A key holding a
  // byte below 0x20 or 0x7F is refused before any connection.
  std::string_view api_key;
  // The compact JSON text, sent as it is with "Content-Type: application/json".
  std::string_view body;
};

// The final head: the last header block whose status is ≥ 200 and is not a 3xx with Location (or
// the last block when libcurl did not follow a redirect).
struct ResponseHead {
  int status = 0;            // from the status line's number, never its reason phrase
  std::string content_type;  // the first Content-Type value of that block, "" when absent
  bool success() const { return status >= 200 && status <= 299; }
};

enum class BodyMode {
  kWhole,   // the body is collected into TransferResult::body
  kStream,  // each body item goes to on_item; stop_requested is polled
  kSkip,    // the body is not read: the transfer ends right after the head
};

// Called on the calling thread, inside post_model_request().
struct TransferHooks {
  // Called once, when the final head is known and before any of its body. Null: kWhole.
  std::function<BodyMode(const ResponseHead&)> on_head;
  // kStream: one call per item (one libcurl write, at most 16 KiB), in order. Returning false
  // ends the transfer at once, as kStopped.
  std::function<bool(std::string_view item)> on_item;
  // Asked about once a second while the final head is awaited: true aborts the transfer, which
  // ends as kNoResponse. Then, in kStream, asked before each item is handed over and about once a
  // second while no data flows: true ends the transfer as kStopped and the arrived item is dropped
  // unread. Never asked once the head chose kWhole or kSkip, so an error body is always read
  // whole. Null: the call cannot be ended early. Must be cheap (an atomic load).
  std::function<bool()> stop_requested;
};

enum class TransferEnd {
  kNoResponse,  // refused, not sent, stopped or failed before the final head: `error` holds the cause
  kCompleted,   // the body was read to its end (or skipped)
  kStopped,     // kStream only: stop_requested() said true (also when the body failed while it
                // did), or on_item returned false
  kBroken,      // the body broke off after the head: `error` holds the cause
};

struct TransferResult {
  TransferEnd end = TransferEnd::kNoResponse;
  ResponseHead head;  // set unless kNoResponse
  std::string body;   // kWhole: the body bytes when kCompleted, else empty
  // The cause: libcurl's error-buffer text, else curl_easy_strerror(); "invalid header value" for a
  // refused key. Callers put their own words in front ("网络请求失败: {}", "流读取错误: {}").
  std::string error;
};

// The limit on connecting of every model call: a host that accepts and never completes the TLS
// handshake, or never completes TCP, fails the call instead of holding it for libcurl's 300 s.
inline constexpr std::chrono::milliseconds kConnectLimit{30'000};

// Posts `request` and reads the response as `hooks` decide. `connect_limit` (> 0) bounds connecting
// only; tests pass a smaller one.
TransferResult post_model_request(const ModelRequest& request, const TransferHooks& hooks = {},
                                  std::chrono::milliseconds connect_limit = kConnectLimit);

// The body of a kWhole result as text (charset from Content-Type, BOM, U+FFFD for malformed
// input); "" when the body broke off.
std::string response_body_text(const TransferResult& result);

// ai_status_message() for the failed status of a kWhole result and its body text.
std::string failed_status_message(const TransferResult& result, StatusFallback fallback);

}  // namespace velmora::services
