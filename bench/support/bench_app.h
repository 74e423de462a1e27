// A BenchDataRoot with every command registered and a page channel to call them through, for
// benchmarks of whole commands through the in-process bridge.
#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bench/support/bench_root.h"
#include "commands/commands.h"
#include "core/channel.h"
#include "core/router.h"

namespace velmora::bench {

struct BenchApp : BenchDataRoot {
  explicit BenchApp(std::string_view name, const TimeSource* clock = nullptr) : BenchDataRoot(name, clock) {
    register_commands(router, logger);
  }

  // Runs one call and waits for its answer, which it returns (events are dropped).
  Delivery invoke(const char* command, nlohmann::json args) {
    invoke_command(router, state, Invocation{command, std::move(args), sink, Responder(fifo, "bench")});
    Delivery answer{Delivery::Kind::kErr, "", "", "no answer"};
    fifo->drain_until_idle([&](Delivery& d) {
      if (d.kind != Delivery::Kind::kEvent) answer = std::move(d);
    });
    return answer;
  }

  Router router;
  std::shared_ptr<Fifo> fifo = std::make_shared<Fifo>();
  std::shared_ptr<EventSink> sink = std::make_shared<FifoEventSink>(fifo);
};

}  // namespace velmora::bench
