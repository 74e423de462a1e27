// One streamed reply of a chat model: the request, the "chat-stream" events and the reply text
// with its token counts.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "models/wire.h"
#include "services/sse_lines.h"

namespace velmora {
class EventSink;
class GenerationFlag;
}  // namespace velmora

namespace velmora::services {

inline constexpr std::string_view kChatStreamEvent = "chat-stream";

// A reply as it ended. Counts are kept signed, as the provider reported them.
struct StreamOutcome {
  std::string full_text;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  bool operator==(const StreamOutcome&) const = default;
};

// The request settings of the chosen model, borrowed for the call.
struct ModelSettings {
  std::string_view api_key;
  std::string_view base_url;
  std::string_view model_name;
};

// The reply side of one streamed body: byte items in, "chat-stream" events out through `window`.
// Pure apart from the sink; one thread at a time.
//
// Each data line is first looked at for an error the provider reports in the stream (see
// services/stream_error.h), as is each "error:" line. Otherwise it is read by the strict
// SseResponse reader (a line that does not read is dropped, its usage included). Usage first: a
// present count replaces the one held. Then every choice's non-empty delta content is appended to
// the text and emitted as one `delta` event, as soon as its line is complete.
//
// A reported error fails the reply at once: one `error` event with its message, and nothing more
// is read or emitted; failure() then holds the message. Otherwise exactly one of stop() or
// finish() ends the reply and emits `done`.
class ChatReplyReader {
 public:
  explicit ChatReplyReader(EventSink& window);
  ChatReplyReader(const ChatReplyReader&) = delete;
  ChatReplyReader& operator=(const ChatReplyReader&) = delete;

  void feed(std::string_view item) { lines_.feed(item); }
  // The message of the error that failed the reply, if one did.
  const std::optional<std::string>& failure() const { return failure_; }
  // Stopped: pending bytes are dropped and `done` carries the text and counts as they stand.
  StreamOutcome stop();
  // The body ended: the unfinished last line is dropped; a count that is 0 is replaced by the
  // estimate for `prompt_bytes` (input) or for the text's bytes (output); then `done`.
  StreamOutcome finish(std::uint64_t prompt_bytes);

 private:
  void read_data_line(std::string_view payload);
  void fail(std::string message);
  StreamOutcome end();

  EventSink& window_;
  SseLineReader lines_;
  StreamOutcome reply_;
  std::optional<std::string> failure_;
};

// The compact request body, keys in byte order at every level:
// {"messages":[{"content":…,"role":…},…],"model":…,"stream":true,"stream_options":{"include_usage":true}}
std::string chat_request_body(std::span<const ChatCompletionMessage> messages, std::string_view model_name);

// The summed UTF-8 bytes of every message's content (roles not counted).
std::uint64_t prompt_content_bytes(std::span<const ChatCompletionMessage> messages);

// Runs one reply on the calling thread. Clears `gen` first of all; then posts the request and
// relays the reply. While the head is awaited, `gen` is read about once a second: a stop there
// ends the call as a request that could not be made ("网络请求失败: {}", holding the transport's
// text for an aborted transfer), so a provider that never answers cannot hold it. While the body
// streams, `gen` is read before each arrived item and about once a second while the provider is
// silent; a stop ends the reply with `done` as it stands. An error body is read whole, stop or not.
//
// An error reported inside the stream fails the call like a failed status: the transfer ends at
// that line and its message is returned as the error. A stop seen before that line wins.
//
// Events: deltas then one `done` (finished or stopped, the outcome returned); one `error` for a
// failed status, whose message is also the error returned; deltas then one `error` for an error
// reported in the stream, likewise; nothing more when the request could not be made or was
// stopped before the head ("网络请求失败: {}") or the body broke off ("流读取错误: {}").
std::expected<StreamOutcome, std::string> stream_chat_completion(EventSink& window,
                                                                 std::span<const ChatCompletionMessage> messages,
                                                                 const ModelSettings& settings,
                                                                 const GenerationFlag& gen);

}  // namespace velmora::services
