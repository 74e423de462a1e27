// A fake OpenAI-compatible provider for tests: an HTTP server on 127.0.0.1 (ephemeral port) that
// answers each request with the next scripted response, in arrival order, and records what came.
//
// Responses can hold back their head on a gate, write their body in steps (bytes sent at once,
// waits on named gates the test releases, pauses, silence until teardown, a broken connection)
// and frame it by Content-Length (which may lie), by closing the connection, or in chunks. The
// raw-socket mode sends the steps' bytes as they are, for what an HTTP library cannot send (a
// close with no head at all) and records each request's raw head.
//
// Thread-safe. Destruction releases every gate and every silent step, then stops the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/deadline.h"

namespace velmora::testing {

// Clears http_proxy, HTTPS_PROXY, ALL_PROXY, NO_PROXY and the rest, so that a developer's proxy
// cannot swallow loopback traffic. FakeProvider's constructor calls it.
void clear_proxy_environment();

struct Step {
  enum class Kind { kWrite, kGate, kPause, kSilent, kBreak };
  Kind kind;
  std::string text;  // kWrite: the bytes; kGate: the gate's name
  std::chrono::milliseconds pause{};

  static Step write(std::string bytes) { return {Kind::kWrite, std::move(bytes)}; }
  static Step gate(std::string name) { return {Kind::kGate, std::move(name)}; }
  // Pacing only; never something a test may rely on.
  static Step pause_for(std::chrono::milliseconds ms) { return {Kind::kPause, {}, ms}; }
  static Step silent() { return {Kind::kSilent}; }
  static Step break_off() { return {Kind::kBreak}; }
};

enum class Framing { kContentLength, kCloseDelimited, kChunked };

struct ScriptedResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Content-Type", "..."}
  Framing framing = Framing::kChunked;
  // kContentLength: the declared length, by default the total of the write steps. Declaring more
  // than is written makes the body break off after the last step.
  std::optional<std::size_t> content_length;
  std::string head_gate;  // non-empty: the head waits until this gate is released
  std::vector<Step> steps;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;      // the exact body bytes
  std::string raw_head;  // raw-socket mode: the head bytes as received, through the blank line

  // The first value of the header `name` (case-insensitive), if present.
  std::optional<std::string> header(std::string_view name) const;
};

class FakeProvider {
 public:
  enum class Mode { kHttp, kRawSocket };

  explicit FakeProvider(Mode mode = Mode::kHttp);
  ~FakeProvider();
  FakeProvider(const FakeProvider&) = delete;
  FakeProvider& operator=(const FakeProvider&) = delete;

  int port() const;
  // "http://127.0.0.1:{port}"
  std::string base_url() const;

  // Queues the answer to the next unanswered request. In raw-socket mode only `steps` are used
  // and their bytes are the whole response. An unscripted request gets 500 (HTTP mode) or a
  // close with nothing sent (raw-socket mode).
  void script(ScriptedResponse response);
  // Answers every request that finds no scripted response queued with a copy of `response`
  // (HTTP mode). Such requests are counted but not recorded, so a benchmark may send thousands.
  void answer_always(ScriptedResponse response);
  // Answers every request that finds no scripted response queued with what `respond` makes of
  // that request (HTTP mode), for a provider whose answer depends on what was asked. Such
  // requests are recorded. `respond` runs on a server thread under the provider's lock: it must
  // not call the provider.
  void answer_with(std::function<ScriptedResponse(const RecordedRequest&)> respond);
  // Opens a gate for good; waits on it, now or later, return at once.
  void release(const std::string& gate);

  // Blocks until `count` requests have arrived; false when the deadline passed first.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds deadline = kGenerousDeadline) const;
  // Every request that arrived, recorded or not.
  std::size_t request_count() const;
  std::vector<RecordedRequest> requests() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::testing
