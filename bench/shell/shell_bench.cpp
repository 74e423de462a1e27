// Start-up time (exec to the first finished load of index.html, median of 7 fresh starts), start-up
// to the first frame on the screen with the hardware-acceleration policy at WebKit's default and
// at "never" (median of 7 each), and bridge throughput (sequential echo round trips, 1,000
// parallel calls, events per second), measured in child processes that host the real shell.
// Reports figures; never fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/support/child_process.h"
#include "bench/support/xvfb.h"
#include "paint.h"
#include "shell/appearance.h"
#include "shell/gtk/start.h"
#include "support/process.h"
#include "test_app.h"

namespace velmora {
namespace {

using bench::child_env;
using bench::now_ns;
using bench::self_path;

constexpr const char kBridgeProbe[] = R"JS(
  while (!window.velmora) await new Promise(r => setTimeout(r, 0));
  const seconds = (t) => (performance.now() - t) / 1000;
  const N = 3000;
  let t = performance.now();
  for (let i = 0; i < N; i++) await velmora.invoke("e2e_echo", {value: "x"});
  const sequential = N / seconds(t);
  t = performance.now();
  await Promise.all([...Array(1000).keys()].map(i => velmora.invoke("e2e_echo", {value: i})));
  const parallel = 1000 / seconds(t);
  let got = 0;
  const unlisten = await velmora.listen("chat-stream", () => { got++; });
  t = performance.now();
  await velmora.invoke("e2e_emit", {count: 10000});
  const events = got / seconds(t);
  await unlisten();
  return JSON.stringify({sequential, parallel, events, got});
)JS";

// Child: prints the nanoseconds from `exec_ns` to the first finished load, then exits.
[[noreturn]] void child_startup(std::int64_t exec_ns) {
  shell::gtk::ShellHooks hooks;
  hooks.on_page_loaded = [exec_ns](shell::gtk::Shell&) { bench::exit_printing_ns_since(exec_ns); };
  shell::gtk::start_application(e2e::test_parts(), std::move(hooks));
}

// Child: prints the nanoseconds from `exec_ns` to the first frame of the page on the screen, then
// those to the first finished load (0 when the frame came first).
[[noreturn]] void child_first_paint(std::int64_t exec_ns) {
  static std::int64_t loaded_ns = 0;
  shell::gtk::ShellHooks hooks;
  hooks.on_page_loaded = [exec_ns](shell::gtk::Shell&) {
    if (loaded_ns == 0) loaded_ns = now_ns() - exec_ns;
  };
  hooks.on_window = [exec_ns](shell::gtk::Shell& shell) {
    e2e::when_painted(GTK_WIDGET(shell.view()), [exec_ns] {
      std::printf("%lld %lld\n", static_cast<long long>(now_ns() - exec_ns), static_cast<long long>(loaded_ns));
      std::fflush(stdout);
      _exit(0);
    });
  };
  shell::gtk::start_application(e2e::test_parts(), std::move(hooks));
}

// Child: runs the bridge probe in the page and prints its JSON figures.
[[noreturn]] void child_bridge() {
  shell::gtk::ShellHooks hooks;
  hooks.on_page_loaded = [](shell::gtk::Shell& shell) {
    webkit_web_view_call_async_javascript_function(
        shell.view(), kBridgeProbe, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          char* text = v ? jsc_value_to_string(v) : nullptr;
          std::printf("%s\n", text ? text : "{}");
          std::fflush(stdout);
          _exit(0);
        },
        nullptr);
  };
  shell::gtk::start_application(e2e::test_parts(), std::move(hooks));
}

// One fresh start of the child `mode`; the first nanoseconds it prints are the iteration's time.
// A second figure, the nanoseconds to the finished load, gives the counter "paint_after_load_ms".
void time_fresh_start(benchmark::State& state, const char* mode,
                      std::map<std::string, std::optional<std::string>> extra_env = {}) {
  for (auto _ : state) {
    testing::TempDataRoot home;
    auto env = child_env(home);
    env.merge(extra_env);
    const auto r = testing::run_process({self_path(), mode, std::to_string(now_ns())}, env);
    double ns = 0, loaded_ns = 0;
    if (r.status != 0 || std::sscanf(r.out.c_str(), "%lf %lf", &ns, &loaded_ns) < 1 || ns <= 0) {
      state.SkipWithError("the shell did not start");
      break;
    }
    state.SetIterationTime(ns / 1e9);
    if (loaded_ns > 0) state.counters["paint_after_load_ms"] = (ns - loaded_ns) / 1e6;
  }
}

void BM_StartupToPageLoaded(benchmark::State& state) { time_fresh_start(state, "--child-startup"); }
BENCHMARK(BM_StartupToPageLoaded)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Arg 0: the hardware-acceleration policy at WebKit's default; 1: "never".
void BM_StartupToFirstPaint(benchmark::State& state) {
  time_fresh_start(state, "--child-first-paint",
                   {{shell::kHardwareAccelerationVariable, state.range(0) == 0 ? "default" : "never"}});
}
BENCHMARK(BM_StartupToFirstPaint)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_Bridge(benchmark::State& state) {
  for (auto _ : state) {
    testing::TempDataRoot home;
    const auto r = testing::run_process({self_path(), "--child-bridge"}, child_env(home));
    const auto figures = nlohmann::json::parse(r.out, nullptr, false);
    if (r.status != 0 || !figures.is_object()) {
      state.SkipWithError("the bridge probe failed");
      break;
    }
    state.counters["sequential_round_trips_per_s"] = figures.value("sequential", 0.0);
    state.counters["parallel_1000_calls_per_s"] = figures.value("parallel", 0.0);
    state.counters["events_per_s"] = figures.value("events", 0.0);
    state.SetIterationTime(1.0 / std::max(figures.value("sequential", 1.0), 1.0));
  }
}
BENCHMARK(BM_Bridge)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--child-startup" && argc > 2) velmora::child_startup(std::atoll(argv[2]));
  if (mode == "--child-first-paint" && argc > 2) velmora::child_first_paint(std::atoll(argv[2]));
  if (mode == "--child-bridge") velmora::child_bridge();
  velmora::bench::run_on_private_xvfb(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
