// The page benchmark: start-up to the card list, first paint against a minimal WebKitGTK window,
// the card list of 2,000 cards, and the main bundle's size; further cases come from the
// *_probes.cpp files. It re-runs itself on a private Xvfb, measures every baseline in the same
// run, reports ratios against their targets and never fails.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/child_process.h"
#include "bench/support/xvfb.h"
#include "driver.h"
#include "paint.h"
#include "probe.h"
#include "shell/gtk/shell_app.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;

// Runs `args` (with the exec time appended) in a fresh data root; the child prints the
// nanoseconds from that time to its mark. 0 when it failed.
double startup_ns(std::vector<std::string> args) {
  testing::TempDataRoot home;
  args.push_back(std::to_string(now_ns()));
  const auto r = testing::run_process(args, child_env(home));
  const double ns = std::atof(r.out.c_str());
  if (r.status != 0 || ns <= 0)
    std::fprintf(stderr, "%s failed: %s%s\n", args[0].c_str(), r.out.c_str(), r.err.c_str());
  return r.status == 0 ? ns : 0;
}

constexpr int kStartupCards = 200;

// The program with 200 cards and the notice dismissed; `hooks` mark the moment measured.
[[noreturn]] void start_with_cards(shell::gtk::ShellHooks hooks) {
  start_program([](const fs::path& root) { seed_cards(root, kStartupCards); }, std::move(hooks));
}

// Child: until the card list's last row is laid out. The page's steps are evaluated once the page
// has loaded (not injected at document start), so that the start-up measured carries no test
// script.
[[noreturn]] void child_card_list(std::int64_t exec_ns) {
  static const std::int64_t start = exec_ns;
  shell::gtk::ShellHooks hooks;
  hooks.on_page_loaded = [](shell::gtk::Shell& shell) {
    const std::string body = e2e::page_steps_script() + "\n" +
                             e2e::run_body(e2e::step("probes.cards.listShown", {{"count", kStartupCards}}));
    webkit_web_view_call_async_javascript_function(
        shell.view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject*, GAsyncResult*, gpointer) { exit_printing_ns_since(start); }, nullptr);
  };
  start_with_cards(std::move(hooks));
}

// Child: until the window's pixels are no longer one flat colour.
[[noreturn]] void child_first_paint(std::int64_t exec_ns) {
  static const std::int64_t start = exec_ns;
  shell::gtk::ShellHooks hooks;
  hooks.on_window = [](shell::gtk::Shell& shell) {
    e2e::when_painted(GTK_WIDGET(shell.view()), [] { exit_printing_ns_since(start); });
  };
  start_with_cards(std::move(hooks));
}

// Ratio of two medians, both measured now: `runs` fresh starts each, alternating.
struct Pair {
  double ms = 0, baseline_ms = 0;
};

Pair startups(const std::vector<std::string>& measured, const std::vector<std::string>& baseline, int runs) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    if (double ns = startup_ns(measured)) a.push_back(ns / 1e6);
    if (double ns = startup_ns(baseline)) b.push_back(ns / 1e6);
  }
  return {median(a), median(b)};
}

void report(benchmark::State& state, const Pair& p, double target) { report_ratio(state, p.ms, p.baseline_ms, target); }

int runs(benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_StartupToCardList(benchmark::State& state) {
  for (auto _ : state)
    report(state, startups({self_path(), "--child-card-list"}, {VELMORA_BENCH_SHELL, "--child-startup"}, runs(state)),
           1.3);
}
BENCHMARK(BM_StartupToCardList)
    ->Arg(5)
    ->ArgName("starts")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FirstPaint(benchmark::State& state) {
  for (auto _ : state)
    report(state, startups({self_path(), "--child-first-paint"}, {VELMORA_MINIMAL_WINDOW}, runs(state)), 1.2);
}
BENCHMARK(BM_FirstPaint)->Arg(5)->ArgName("starts")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CardList2000(benchmark::State& state) { report_probe(state, "card_list_2000", 2.0); }
BENCHMARK(BM_CardList2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The main JavaScript bundle as built (minified), in bytes.
void BM_MainBundle(benchmark::State& state) {
  std::uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(fs::path(VELMORA_PAGE_OUT) / "assets"))
    if (e.path().extension() == ".js" && e.path().filename().string().starts_with("index-")) bytes = e.file_size();
  for (auto _ : state) benchmark::DoNotOptimize(bytes);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["target_bytes"] = 120'000;
  state.counters["met"] = bytes > 0 && bytes <= 120'000 ? 1 : 0;
}
BENCHMARK(BM_MainBundle)->Iterations(1);

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  using namespace velmora::bench;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--probe" && argc > 2) probe_child(argv[2]);
  if (mode == "--child-card-list" && argc > 2) child_card_list(std::atoll(argv[2]));
  if (mode == "--child-first-paint" && argc > 2) child_first_paint(std::atoll(argv[2]));
  run_on_private_xvfb(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
