// The bridge's ordered FIFO per event: a producer thread emits through the event sink while the
// consumer drains, wake-ups coalesced (the wake hook runs only when the queue turns non-empty).
// Also the per-event cost with 10,000 events queued against 1 queued (goal: ratio ≤ 2).
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/channel.h"

namespace velmora {
namespace {

constexpr std::size_t kEvents = 100'000;
const std::string kPayload = R"({"type":"delta","content":"风雨夜归人"})";

void BM_FifoProducerConsumer(benchmark::State& state) {
  std::atomic<std::size_t> wakes{0};
  auto fifo = std::make_shared<Fifo>([&wakes] { wakes.fetch_add(1, std::memory_order_relaxed); });
  FifoEventSink sink(fifo);
  for (auto _ : state) {
    std::thread producer([&] {
      for (std::size_t i = 0; i < kEvents; ++i) sink.emit("chat-stream", kPayload);
    });
    std::size_t drained = 0;
    while (drained < kEvents) drained += fifo->wait_drain().size();
    producer.join();
  }
  const double events = static_cast<double>(state.iterations()) * kEvents;
  state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
  state.counters["events_per_wake"] = events / static_cast<double>(wakes.load());
}
BENCHMARK(BM_FifoProducerConsumer)->UseRealTime()->Unit(benchmark::kMillisecond);

// Seconds per event to push `depth` events and drain them, over `total` events.
double seconds_per_event(Fifo& fifo, std::size_t depth, std::size_t total) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < total; done += depth) {
      for (std::size_t i = 0; i < depth; ++i) fifo.push({Delivery::Kind::kEvent, {}, "chat-stream", kPayload});
      benchmark::DoNotOptimize(fifo.drain());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best / static_cast<double>(total);
}

void BM_FifoQueueDepth(benchmark::State& state) {
  Fifo fifo;
  double ratio = 0, deep = 0;
  for (auto _ : state) {
    deep = seconds_per_event(fifo, 10'000, 100'000);
    ratio = deep / seconds_per_event(fifo, 1, 100'000);
  }
  state.counters["ns_per_event_10k_queued"] = deep * 1e9;
  state.counters["queued_10k_vs_1"] = ratio;  // goal ≤ 2
}
BENCHMARK(BM_FifoQueueDepth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
