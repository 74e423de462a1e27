// velmora-invoke: runs commands through the real bridge in-process, without a window.
//
//   velmora-invoke [--origin URL] [--window LABEL] COMMAND [ARGS_JSON | @FILE]
//                                                 one call; ARGS defaults to {}
//   velmora-invoke [--origin URL] [--window LABEL] --ipc
//                                                 newline-delimited requests on standard input
//
// Every call passes the page's call check as if the page at URL (default
// velmora://localhost/index.html) in window LABEL (default "main") sent it; "plugin:" names go
// to the shell's services, whose desktop operations answer "{key} needs the desktop shell".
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
#include "shell/grants.h"

namespace velmora::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitErr = 1;
inline constexpr int kExitUsage = 2;

// Who the calls come from, as the page's call check sees them.
struct PageSide {
  std::string origin = shell::kPageUrl;
  std::string window = "main";
};

struct InvokeOptions {
  bool ipc = false;
  PageSide page;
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
                const LineWriter& write, const PageSide& page = {});

// Reads requests {"id":..,"cmd":..,"args":{..}} from `in` (one per line) on a reader thread and
// runs them concurrently; writes every event and answer on the calling thread as they arrive.
// Returns once input has ended and every call has answered. A line that is not an object with
// a string "cmd" is answered {"id":<its id or null>,"err":"invalid request: …"}.
void serve_ipc(const Router& router, const StateRegistry& state, std::FILE* in, const LineWriter& write,
               const PageSide& page = {});

}  // namespace velmora::tools
