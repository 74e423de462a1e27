// An in-process Velmora for tests: a temporary data root with set-up done, a router, and
// invoke() through the real bridge.
//
// Use from one test thread. Calls answer into one FIFO drained by that thread; the destructor
// waits until no call is in flight, so no task outlives the app's state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/channel.h"
#include "core/logger.h"
#include "core/router.h"
#include "core/state_registry.h"
#include "temp_dir.h"

namespace velmora::testing {

struct Event {
  std::string name;
  std::string payload;  // compact JSON
  bool operator==(const Event&) const = default;
};

struct InvokeResult {
  std::vector<Event> events;  // in arrival order, all before the answer
  bool ok = false;
  std::string body;  // the reply's JSON when ok, else the error text
};

class TestApp {
 public:
  // Every landed command handler, as the program installs them.
  TestApp();
  // Only the handlers that `install` adds: a private router for stub handlers on real rows.
  explicit TestApp(const std::function<void(Router&, Logger&)>& install);
  ~TestApp();

  // Runs one call and waits for its answer. Deliveries of other calls that arrive meanwhile are
  // kept for wait_deliveries() and collect().
  InvokeResult invoke(std::string_view command, nlohmann::json args = nlohmann::json::object());

  // Starts a call without waiting; its answer carries `call_id`.
  void start(std::string_view command, nlohmann::json args, std::string call_id);
  // Blocks until something arrives and returns it, oldest first.
  std::deque<Delivery> wait_deliveries();
  // Everything that arrives until no call is in flight, in order.
  std::vector<Delivery> collect();

  const TempDataRoot& root() const { return root_; }
  StateRegistry& state() { return state_; }
  Logger& logger() { return logger_; }
  Fifo& fifo() { return *fifo_; }
  const Router& router() const { return router_; }
  // What the logger reported on its report sink (standard error in the program).
  const std::string& reports() const { return reports_; }

 private:
  TempDataRoot root_;
  std::string reports_;
  Logger logger_;
  StateRegistry state_;
  Router router_;
  std::shared_ptr<Fifo> fifo_;
  std::shared_ptr<EventSink> window_;
  std::deque<Delivery> pending_;  // drained but not yet handed out
  std::uint64_t next_call_ = 0;
};

}  // namespace velmora::testing
