// The bridge's round trip and throughput, and set-up on an existing data root. Each benchmark
// measures its baseline in the same loop, interleaved, and reports both with their ratio.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/router.h"
#include "core/setup.h"
#include "core/state_registry.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

void report(benchmark::State& state, double subject_ns, double baseline_ns) {
  double n = static_cast<double>(state.iterations());
  state.counters["subject_us"] = subject_ns / n / 1000;
  state.counters["baseline_us"] = baseline_ns / n / 1000;
  state.counters["ratio"] = subject_ns / baseline_ns;
}

// A private router with a no-op handler on a row without state or arguments.
const Router& noop_router() {
  static const Router* router = [] {
    auto* r = new Router();
    r->add("get_app_paths", [](Call&) -> Outcome { return Reply::record("{}"); });
    return r;
  }();
  return *router;
}

// dispatch -> task thread -> FIFO -> drain, against a detached thread fulfilling a promise.
void BM_BridgeRoundTrip(benchmark::State& state) {
  StateRegistry registry;
  auto fifo = std::make_shared<Fifo>();
  double bridge = 0, baseline = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    invoke_command(noop_router(), registry,
                   Invocation{"get_app_paths", nlohmann::json::object(), nullptr, Responder(fifo, "1")});
    benchmark::DoNotOptimize(fifo->wait_drain());
    bridge += since(t0);

    auto t1 = Clock::now();
    std::promise<void> done;
    std::future<void> ready = done.get_future();
    std::thread([&done] { done.set_value(); }).detach();
    ready.wait();
    baseline += since(t1);
  }
  fifo->drain_until_idle([](Delivery&) {});
  report(state, bridge, baseline);
}
BENCHMARK(BM_BridgeRoundTrip)->UseRealTime();

// 1,000 calls in flight at once.
void BM_BridgeThroughput(benchmark::State& state) {
  constexpr int kCalls = 1000;
  StateRegistry registry;
  auto fifo = std::make_shared<Fifo>();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i)
      invoke_command(noop_router(), registry,
                     Invocation{"get_app_paths", nlohmann::json::object(), nullptr, Responder(fifo, "1")});
    fifo->drain_until_idle([](Delivery& d) { benchmark::DoNotOptimize(d); });
  }
  state.counters["calls_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCalls, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BridgeThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);

// A temporary XDG_DATA_HOME for the process, removed at exit.
const std::string& bench_home() {
  static const std::string* home = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velmora-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(bench_home()); });
    return new std::string(pattern);
  }();
  return *home;
}

// Set-up with folders, log and database present (connection closed again), against
// sqlite3_open_v2 + the WAL pragma + close on the same file.
void BM_SetupExistingRoot(benchmark::State& state) {
  bench_home();
  auto quiet = [](std::string_view) {};
  {
    StateRegistry first;
    Logger logger(quiet);
    if (!run_setup(first, logger)) std::abort();
  }
  std::string db_path = data_root_dir().value() + "/data.db";
  double setup = 0, baseline = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      StateRegistry registry;
      Logger logger(quiet);
      if (!run_setup(registry, logger)) std::abort();
    }
    setup += since(t0);

    auto t1 = Clock::now();
    sqlite3* conn = nullptr;
    ::sqlite3_open_v2(db_path.c_str(), &conn,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    ::sqlite3_exec(conn, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
    ::sqlite3_close(conn);
    baseline += since(t1);
  }
  report(state, setup, baseline);
}
BENCHMARK(BM_SetupExistingRoot)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
