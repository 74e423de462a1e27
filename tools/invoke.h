// velmora-invoke: runs commands through the real bridge in-process, without a window.
//
//   velmora-invoke COMMAND [ARGS_JSON | @FILE]    one call; ARGS defaults to {}
//   velmora-invoke --ipc                          newline-delimited requests on standard input
//
// The pieces below are the tool minus its process: tests drive them with stub routers.
// Nothing here ever prints the ARGS it was given (they may hold an API key).
#pragma once

#include <cstdio>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/channel.h"
#include "core/router.h"
#include "core/state_registry.h"

namespace velmora::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitErr = 1;
inline constexpr int kExitUsage = 2;

struct InvokeOptions {
  bool ipc = false;
  std::string command;
  std::optional<std::string> args;  // ARGS_JSON or @FILE, as given
};

// A usage error's message never quotes ARGS.
std::expected<InvokeOptions, std::string> parse_invoke_options(std::span<const std::string_view> argv);
std::string invoke_usage();

// The ARGS value: `{}` when absent, the JSON text, or the JSON content of @FILE.
std::expected<nlohmann::json, std::string> load_invoke_args(const std::optional<std::string>& source);

// Receives each output line, line feed included. Called on the consuming thread only.
using LineWriter = std::function<void(std::string_view)>;

// One-call mode lines: "EVENT <name> <payload>", "OK <reply JSON>", "ERR <error text>".
std::string plain_line(const Delivery& delivery);
// --ipc lines: {"event":..,"payload":..}, {"id":..,"ok":..}, {"id":..,"err":".."}; the call id of
// an answer is the compact JSON of the request's id.
std::string ipc_line(const Delivery& delivery);

// Runs one call, writes its events and then its answer; returns kExitOk or kExitErr.
int invoke_once(const Router& router, const StateRegistry& state, std::string command, nlohmann::json args,
                const LineWriter& write);

// Reads requests {"id":..,"cmd":..,"args":{..}} from `in` (one per line) on a reader thread and
// runs them concurrently; writes every event and answer on the calling thread as they arrive.
// Returns once input has ended and every call has answered. A line that is not an object with
// a string "cmd" is answered {"id":<its id or null>,"err":"invalid request: …"}.
void serve_ipc(const Router& router, const StateRegistry& state, std::FILE* in, const LineWriter& write);

}  // namespace velmora::tools
