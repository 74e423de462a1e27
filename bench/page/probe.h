// Page probes for the page benchmark: each runs in a child process that hosts the real program
// (set-up, commands, the built page) on the benchmark's Xvfb, seeds its data root, waits for
// the page to boot, runs one page step of the page's end-to-end steps (ui/e2e/probes, injected
// at document start as the page suite injects them) and prints the figures it resolves to.
//
// Adding probes: a page step in ui/e2e/probes/GROUP.ts that resolves to an object of figures, and
// a file NAME_probes.cpp (picked up by CMake) that defines
//
//   VELMORA_PAGE_PROBE(name) {
//     return {.seed = [](const std::filesystem::path& data_root) { ... },
//             .step = e2e::step("probes.GROUP.name", {{"cardId", "…"}})};
//   }
//
// and benchmarks that report it (report_probe). A probe that needs real input (XTEST,
// real_input.h) adds harness steps too (`steps`): they run after the step, and its figures are
// what the steps put in.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "driver.h"

namespace velmora::shell::gtk {
struct ShellHooks;
}  // namespace velmora::shell::gtk

namespace velmora::e2e {
class Harness;
}  // namespace velmora::e2e

namespace velmora::bench {

struct Probe {
  // Runs in the child after set-up, before the page's first command is served: fill the data
  // root (data.db is open in WAL mode; use a connection of your own).
  std::function<void(const std::filesystem::path& data_root)> seed;
  // The page step whose resolved value (an object of figures) is printed.
  e2e::PageStep step;
  // When set: adds steps to `h`, which runs them after `step` in the same page; the figures
  // printed are then `figures` as the steps leave it (the step's value is dropped). The probe
  // fails when a step fails. Their page bodies call page steps too (e2e::run_body).
  std::function<void(e2e::Harness& h, nlohmann::json& figures)> steps;
};

using ProbeFn = Probe (*)();

struct ProbeRegistrar {
  ProbeRegistrar(const char* name, ProbeFn fn);
};

// Runs probe `name` in a fresh child and returns its figures; null when the child failed (its
// standard error is passed through).
nlohmann::json run_probe(const std::string& name);

// The median of `values` (the upper one of an even count); 0 when empty.
double median(std::vector<double> values);

// Reports `ms` as the iteration's time against `baseline_ms`: the ratio, `target` and whether it
// is met; marks the benchmark skipped when either is missing (not above 0).
void report_ratio(benchmark::State& state, double ms, double baseline_ms, double target);

// A counter copied from a probe's figures: counters[name] = figures[from], where `from` defaults
// to `name`; 0 when the figure is missing.
struct FigureCounter {
  const char* name;
  const char* from = nullptr;
};

// The whole body of a benchmark of `figures` (run_probe's): in each iteration reports
// figures[ms_key] against figures[baseline_key] (report_ratio) and copies `counters`. Skips the
// benchmark when `figures` is not an object (the probe failed).
void report_figures(benchmark::State& state, const nlohmann::json& figures, const char* ms_key,
                    const char* baseline_key, double target, std::initializer_list<FigureCounter> counters = {});

// The whole body of a probe's benchmark: runs probe `name` and reports its "ms" against its
// "baseline_ms" (report_figures). Returns its figures for counters computed from them, or null
// when the probe failed.
nlohmann::json report_probe(benchmark::State& state, const std::string& name, double target,
                            std::initializer_list<FigureCounter> counters = {});

// The child side: `velmora_bench_page --probe NAME`. Never returns.
[[noreturn]] void probe_child(const std::string& name);

// A child's program: the real set-up, then `seed` (when set) on its data root, with the
// first-run notice dismissed before the page loads, and `hooks`. Never returns.
[[noreturn]] void start_program(std::function<void(const std::filesystem::path& data_root)> seed,
                                shell::gtk::ShellHooks hooks);

// Seeding helpers (e2e::insert_rows writes other rows): inserts `count` card index rows
// (list_cards reads only the index) with names of mixed scripts, the newest first.
void seed_cards(const std::filesystem::path& data_root, int count);
// Stores one chat model, at `base_url` (a fake provider's), as the settings' only and default
// model.
void seed_model(const std::filesystem::path& data_root, const std::string& base_url);

}  // namespace velmora::bench

#define VELMORA_PAGE_PROBE(name)                                                                       \
  static ::velmora::bench::Probe page_probe_##name();                                                  \
  static const ::velmora::bench::ProbeRegistrar page_probe_registrar_##name(#name, page_probe_##name); \
  static ::velmora::bench::Probe page_probe_##name()
