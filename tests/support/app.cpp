/*
 * Runs the program's router, state and logger in-process for tests. The constructor installs
 * handlers, runs setup and appends logger reports to a string. start() hands a command to
 * invoke_command with a window and a responder that both feed one FIFO. invoke() drains that FIFO
 * until its own call id answers, and parks other calls' deliveries in pending_, which
 * wait_deliveries() and collect() return first. The destructor drains until idle, discarding
 * deliveries.
 */
#include "app.h"

#include <iterator>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "core/setup.h"

namespace velmora::testing {

TestApp::TestApp() : TestApp([](Router& router, Logger& logger) { register_commands(router, logger); }) {}

// reports_ is declared before logger_, and fifo_ before window_, so each capture or wrap sees a
// member that is already constructed.
TestApp::TestApp(const std::function<void(Router&, Logger&)>& install)
    : logger_([this](std::string_view text) { reports_ += text; }),
      fifo_(std::make_shared<Fifo>()),
      window_(std::make_shared<FifoEventSink>(fifo_)) {
  install(router_, logger_);
  if (auto done = run_setup(state_, logger_); !done)
    throw std::runtime_error(done.error().message + ": " + done.error().cause);
}

TestApp::~TestApp() {
  fifo_->drain_until_idle([](Delivery&) {});
}

void TestApp::start(std::string_view command, nlohmann::json args, std::string call_id) {
  invoke_command(router_, state_,
                 Invocation{std::string(command), std::move(args), window_, Responder(fifo_, std::move(call_id))});
}

std::deque<Delivery> TestApp::wait_deliveries() {
  if (!pending_.empty()) return std::exchange(pending_, {});
  return fifo_->wait_drain();
}

std::vector<Delivery> TestApp::collect() {
  std::vector<Delivery> out(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
  pending_.clear();
  fifo_->drain_until_idle([&](Delivery& d) { out.push_back(std::move(d)); });
  return out;
}

InvokeResult TestApp::invoke(std::string_view command, nlohmann::json args) {
  std::string id = "invoke-" + std::to_string(next_call_++);
  start(command, std::move(args), id);
  InvokeResult result;
  std::deque<Delivery> others;
  while (true) {
    std::deque<Delivery> batch = wait_deliveries();
    while (!batch.empty()) {
      Delivery d = std::move(batch.front());
      batch.pop_front();
      if (d.kind == Delivery::Kind::kEvent) {
        result.events.push_back(Event{std::move(d.name), std::move(d.body)});
      } else if (d.call != id) {
        others.push_back(std::move(d));
      } else {
        result.ok = d.kind == Delivery::Kind::kOk;
        result.body = std::move(d.body);
        // Whatever followed the answer in this batch goes behind the earlier leftovers, so
        // pending_ keeps arrival order for wait_deliveries() and collect().
        others.insert(others.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        pending_ = std::move(others);
        return result;
      }
    }
  }
}

}  // namespace velmora::testing
