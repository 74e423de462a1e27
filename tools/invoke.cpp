/*
 * Runs commands through a HeadlessBridge without a window, either one call or newline-delimited
 * JSON requests. In both modes each call gets a Responder and an event sink that push Deliveries
 * into a shared Fifo, and the calling thread drains that Fifo, turning each Delivery into one
 * output line. In --ipc mode a reader thread feeds the bridge while the calling thread writes, and
 * a placeholder call held by the reader keeps draining alive until input ends.
 */
#include "invoke.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "json/foreign_text.h"
#include "json/found.h"
#include "shell/headless.h"
#include "util/system_error.h"

namespace velmora::tools {

namespace {

using Json = nlohmann::json;

// One line of JSON without ASCII escaping; invalid UTF-8 in strings is replaced rather than thrown
// on, so any parsed id can be echoed back.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Delivery invalid_request(std::string id_json, std::string_view why) {
  return Delivery{Delivery::Kind::kErr, std::move(id_json), {}, fmt::format("invalid request: {}", why)};
}

// The bridge holds router and state by reference, so it must not outlive them; both modes keep it
// local to the call.
shell::HeadlessBridge make_bridge(const Router& router, const StateRegistry& state) {
  return shell::HeadlessBridge([&router, &state](Invocation& call) { return dispatch_command(router, state, call); });
}

// The reader counts as a call in flight until input ends, so draining stops only after that.
constexpr const char kReaderCall[] = "";

}  // namespace

std::string invoke_usage() {
  return "usage: velmora-invoke [--origin URL] [--window LABEL] COMMAND [ARGS_JSON | @FILE]\n"
         "       velmora-invoke [--origin URL] [--window LABEL] --ipc\n";
}

std::expected<InvokeOptions, std::string> parse_invoke_options(std::span<const std::string_view> argv) {
  InvokeOptions options;
  std::size_t i = 0;
  // Options are read only before the first word not starting with "--", and a later --origin or
  // --window replaces an earlier one: for --window w2 ping {} the loop stops at i = 2, leaving
  // ping and {} positional.
  for (; i < argv.size() && argv[i].starts_with("--"); ++i) {
    if (argv[i] == "--ipc") {
      options.ipc = true;
    } else if (argv[i] == "--origin" || argv[i] == "--window") {
      if (i + 1 >= argv.size()) return std::unexpected(fmt::format("{} needs a value", argv[i]));
      std::string& target = argv[i] == "--origin" ? options.page.origin : options.page.window;
      target = argv[++i];
    } else {
      return std::unexpected("unknown option");
    }
  }
  auto positional = argv.subspan(i);
  if (options.ipc) {
    if (!positional.empty()) return std::unexpected("--ipc takes no COMMAND or ARGS");
    return options;
  }
  if (positional.empty()) return std::unexpected("missing COMMAND");
  if (positional.size() > 2) return std::unexpected("too many arguments");
  options.command = positional[0];
  if (positional.size() == 2) options.args = std::string(positional[1]);
  return options;
}

std::expected<Json, std::string> load_invoke_args(const std::optional<std::string>& source) {
  if (!source) return Json::object();
  std::string text;
  std::string_view what = "ARGS";
  // A leading @ always names a file, so ARGS text itself cannot begin with @; errno is the one
  // left by the failed open.
  if (source->starts_with("@")) {
    std::string path = source->substr(1);
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("cannot read {}: {}", path, util::system_error_text(errno)));
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    what = "the ARGS file";
  } else {
    text = *source;
  }
  auto parsed = json::parse_foreign_text(text);
  if (!parsed) return std::unexpected(fmt::format("{} is not valid JSON ({})", what, parsed.error()));
  return std::move(*parsed);
}

std::string plain_line(const Delivery& d) {
  switch (d.kind) {
    case Delivery::Kind::kEvent:
      return fmt::format("EVENT {} {}\n", d.name, d.body);
    case Delivery::Kind::kOk:
      return fmt::format("OK {}\n", d.body);
    case Delivery::Kind::kErr:
      return fmt::format("ERR {}\n", d.body);
  }
  return {};
}

std::string ipc_line(const Delivery& d) {
  std::string line;
  if (d.kind == Delivery::Kind::kEvent) {
    line = "{\"event\":";
    json::append_json_string(line, d.name);
    line += ",\"payload\":";
    line += d.body;
  } else {
    // d.call is already JSON text (the compact id), so it goes in unquoted, as does an ok body;
    // only an error text is escaped as a string.
    line = fmt::format("{{\"id\":{},", d.call);
    if (d.kind == Delivery::Kind::kOk) {
      line += "\"ok\":";
      line += d.body;
    } else {
      line += "\"err\":";
      json::append_json_string(line, d.body);
    }
  }
  line += "}\n";
  return line;
}

int invoke_once(const Router& router, const StateRegistry& state, std::string command, Json args,
                const LineWriter& write, const PageSide& page) {
  auto fifo = std::make_shared<Fifo>();
  auto bridge = make_bridge(router, state);
  bridge.route(std::move(command), std::move(args), page.origin, page.window, std::make_shared<FifoEventSink>(fifo),
               Responder(fifo, "0"));
  // A drain that ends without any OK or ERR leaves this failure status.
  int status = kExitErr;
  bool answered = false;
  fifo->drain_until_idle([&](Delivery& d) {
    if (answered) return;  // nothing follows the final line
    write(plain_line(d));
    if (d.kind != Delivery::Kind::kEvent) {
      answered = true;
      status = d.kind == Delivery::Kind::kOk ? kExitOk : kExitErr;
    }
  });
  return status;
}

void serve_ipc(const Router& router, const StateRegistry& state, std::FILE* in, const LineWriter& write,
               const PageSide& page) {
  auto fifo = std::make_shared<Fifo>();
  auto bridge = make_bridge(router, state);  // used by the reader thread only
  auto window = std::make_shared<FifoEventSink>(fifo);
  Responder reader_alive(fifo, kReaderCall);
  // The thread owns the reader-alive Responder; routed calls run concurrently and reach output
  // only through the Fifo.
  std::thread reader([&bridge, &page, in, fifo, window, alive = std::move(reader_alive)]() mutable {
    char* raw = nullptr;
    std::size_t cap = 0;
    ssize_t n;
    while ((n = ::getline(&raw, &cap, in)) >= 0) {
      std::string_view line(raw, static_cast<std::size_t>(n));
      // Whitespace-only lines get no answer at all; n counts the line feed too.
      if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
      auto parsed = json::parse_foreign_text(line);
      if (!parsed) {
        fifo->push(invalid_request("null", parsed.error()));
        continue;
      }
      if (!parsed->is_object()) {
        fifo->push(invalid_request("null", "not an object"));
        continue;
      }
      auto id = parsed->find("id");
      // A compact id is never empty (a string id "" becomes two quote characters), so no answer
      // can be mistaken for the reader call's empty id.
      std::string id_json = id == parsed->end() ? "null" : compact(*id);
      auto cmd = parsed->find("cmd");
      if (cmd == parsed->end() || !cmd->is_string()) {
        fifo->push(invalid_request(std::move(id_json), "\"cmd\" must be a string"));
        continue;
      }
      auto args = parsed->find("args");
      // A missing args becomes {}; any other args value, object or not, goes to the command as
      // given.
      bridge.route(cmd->get<std::string>(), args == parsed->end() ? Json::object() : std::move(*args), page.origin,
                   page.window, window, Responder(fifo, std::move(id_json)));
    }
    std::free(raw);
    // Resolving the reader call after the last line lets the Fifo go idle once every routed call
    // has answered.
    alive.resolve("null");
  });
  fifo->drain_until_idle([&](Delivery& d) {
    if (d.kind == Delivery::Kind::kOk && d.call == kReaderCall) return;
    write(ipc_line(d));
  });
  // The drain ends only after the reader has resolved its call, just before its thread returns, so
  // this join waits on no further input.
  reader.join();
}

}  // namespace velmora::tools
