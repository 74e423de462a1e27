// The command bridge: routes a call by name to its handler, runs it and answers once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/call.h"
#include "core/channel.h"
#include "core/command_table.h"
#include "core/reply.h"

namespace velmora {

class StateRegistry;

// A command's handler. Runs once per call, as a job of the task pool that no other call shares
// (or, for an at-once command, on the dispatching thread). Exceptions are bugs; they are answered, not propagated.
using Handler = std::function<Outcome(Call&)>;

// The handlers of the table's rows. Filled once at start-up, then only read (thread-safe).
class Router {
 public:
  Router();
  // Installs the handler of row `name`. A name that is not in the table, or a second handler
  // for a row, is a bug: reports it and aborts.
  void add(std::string_view name, Handler handler);
  // The handler of `row`, or null when none is installed (a test may install only some).
  const Handler* handler(const CommandRow& row) const;

 private:
  std::vector<Handler> handlers_;  // by row index
};

// One call from a page, as a transport hands it over.
struct Invocation {
  std::string command;
  nlohmann::json args;                // a non-object counts as an object with no keys
  std::shared_ptr<EventSink> window;  // the calling window; receives the command's events
  Responder responder;
};

// Runs `call` when its name is a row with a handler and returns true: an at-once command has
// answered before this returns; any other command runs as one job of TaskPool::shared() (if no
// worker can be started, the call is answered at once with "命令执行失败: {reason}"). Returns
// false for any other name and leaves the call, responder included, untouched.
bool dispatch_command(const Router& router, const StateRegistry& state, Invocation& call);

// The answer to a call whose name is no command: "Command {name} not found".
std::string command_not_found(std::string_view name);

// dispatch_command, answering "Command {name} not found" when it returns false. The entry
// point of every transport.
void invoke_command(const Router& router, const StateRegistry& state, Invocation call);

}  // namespace velmora
