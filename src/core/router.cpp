/*
 * Routes page calls to handlers: Router keeps one handler slot per row of the command table, found
 * by the row's position, and dispatch_command packs a call into a heap Task that runs on the
 * calling thread or as a TaskPool job. run_task is the one place that answers, turning extraction
 * errors, handler errors, a wrong reply kind and exceptions into a rejection each.
 */
#include "core/router.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/task_pool.h"
#include "util/system_error.h"

namespace velmora {

namespace {

[[noreturn]] void registration_bug(std::string_view what, std::string_view name) {
  std::fprintf(stderr, "velmora: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(name.size()), name.data());
  std::abort();
}

// The row must be an element of command_table(), since its index is its distance from the table's
// start.
std::size_t row_index(const CommandRow& row) { return static_cast<std::size_t>(&row - command_table().data()); }

// Everything a call needs once it has left the dispatcher.
struct Task {
  const CommandRow* row;
  Handler handler;
  nlohmann::json args;
  std::shared_ptr<EventSink> window;
  Responder responder;
};

// Extracts, runs the handler and answers exactly once, whatever happens.
void run_task(Task& task, const StateRegistry& state) noexcept {
  const CommandRow& row = *task.row;
  try {
    auto call = extract_call(row, std::move(task.args), std::move(task.window), state);
    if (!call) return task.responder.reject(std::move(call.error()));
    Outcome outcome = task.handler(*call);
    if (!outcome) return task.responder.reject(std::move(outcome.error()));
    // A reply kind other than the row's is thrown so that the catch below answers it with the
    // "命令执行失败: " prefix.
    if (outcome->kind() != row.reply)
      throw std::logic_error(fmt::format("command {} answered a {} where its row says {}", row.name,
                                         reply_kind_name(outcome->kind()), reply_kind_name(row.reply)));
    task.responder.resolve(std::move(*outcome).encode());
  } catch (const std::exception& e) {
    task.responder.reject(fmt::format("命令执行失败: {}", e.what()));
  } catch (...) {
    task.responder.reject("命令执行失败: unknown exception");
  }
}

}  // namespace

Router::Router() : handlers_(command_table().size()) {}

void Router::add(std::string_view name, Handler handler) {
  const CommandRow* row = find_command(name);
  if (row == nullptr) registration_bug("handler for a name that is not a command", name);
  Handler& slot = handlers_[row_index(*row)];
  if (slot) registration_bug("second handler for command", name);
  if (!handler) registration_bug("empty handler for command", name);
  slot = std::move(handler);
}

const Handler* Router::handler(const CommandRow& row) const {
  const Handler& h = handlers_[row_index(row)];
  return h ? &h : nullptr;
}

bool dispatch_command(const Router& router, const StateRegistry& state, Invocation& call) {
  const CommandRow* row = find_command(call.command);
  if (row == nullptr) return false;
  const Handler* handler = router.handler(*row);
  if (handler == nullptr) return false;

  auto task = std::make_unique<Task>(
      Task{row, *handler, std::move(call.args), std::move(call.window), std::move(call.responder)});
  if (row->runs == Runs::kAtOnce) {
    run_task(*task, state);
    return true;
  }
  // The registry outlives every task: the program's is never destroyed, and tests wait until
  // no call is in flight before they drop theirs.
  Task* raw = task.get();
  // The job captures a raw pointer and takes ownership only when it runs; until post succeeds, the
  // unique_ptr still owns the task.
  auto posted = TaskPool::shared().post([raw, &state] {
    std::unique_ptr<Task> owned(raw);
    run_task(*owned, state);
  });
  if (posted) {
    task.release();  // the job owns it now
  } else {
    // A failed post never handed the task over, so it is answered here and freed when task leaves
    // scope.
    task->responder.reject(fmt::format("命令执行失败: {}", util::system_error_text(posted.error())));
  }
  return true;
}

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

void invoke_command(const Router& router, const StateRegistry& state, Invocation call) {
  // dispatch_command leaves the call untouched when it returns false, so its responder is still
  // free to answer.
  if (!dispatch_command(router, state, call)) call.responder.reject(command_not_found(call.command));
}

}  // namespace velmora
