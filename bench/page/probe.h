// Page probes for the page benchmark: each runs in a child process that hosts the real program
// (set-up, commands, the built page) on the benchmark's Xvfb, seeds its data root, waits for
// the page to boot, runs a scripted body in the page and prints the figures it returns.
//
// Adding probes: a file NAME_probes.cpp (picked up by CMake) that defines
//
//   VELMORA_PAGE_PROBE(name) {
//     return {.seed = [](const std::filesystem::path& data_root) { ... },
//             .body = "…; return {figure: 1.5};"};
//   }
//
// and benchmarks that report it (report_probe). Bodies get the page driver's helpers (kPageDriver)
// and median(list). A probe that needs real input (XTEST, real_input.h) adds harness steps too
// (`steps`): they run after the body, and its figures are what the steps put in.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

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
  // An async function body whose resolved value (an object of figures) is printed.
  std::string body;
  // When set: adds steps to `h`, which runs them after the body in the same page; the figures
  // printed are then `figures` as the steps leave it (the body's value is dropped). The probe
  // fails when a step fails. Page bodies of the steps get probe_page_body()'s helpers.
  std::function<void(e2e::Harness& h, nlohmann::json& figures)> steps;
};

// `body` with what every probe body gets (the page driver's helpers and median) in front.
std::string probe_page_body(const std::string& body);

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

// The helpers every probe body gets. Elements are found by data-testid; waits poll every 20 ms and
// give up after 15 s (a safety net for hangs, never a measure of speed).
inline constexpr char kPageDriver[] = R"JS(
// The page's dialogs live in the open shadow root of <velmora-dialogs>, the navigation bar and a
// view's own controls in the open shadow roots of the app's boxes; a search from the document
// looks there too, after the document's own tree.
const scopes = (root) => {
  if (root !== document) return [root];
  const hosts = [document.querySelector("velmora-dialogs"), ...document.querySelectorAll(".app > *")];
  return [root, ...hosts.flatMap((h) => (h?.shadowRoot ? [h.shadowRoot] : []))];
};
const $ = (id, root = document) => {
  for (const s of scopes(root)) {
    const e = s.querySelector(`[data-testid="${id}"]`);
    if (e) return e;
  }
  return null;
};
const $$ = (id, root = document) => scopes(root).flatMap((s) => [...s.querySelectorAll(`[data-testid="${id}"]`)]);
const texts = (id, root) => $$(id, root).map((e) => e.textContent);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
async function waitFor(what, fn, ms = 15000) {
  const end = performance.now() + ms;
  for (;;) {
    let v;
    try { v = fn(); } catch (e) { v = undefined; }
    if (v) return v;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}
// waitFor for a condition that needs a call: awaits `fn`, whose errors end the wait.
async function until(what, fn, ms = 15000) {
  const end = performance.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}
const el = (id, root) => waitFor(id, () => $(id, root));
async function click(target, root) {
  const e = typeof target === "string" ? await el(target, root) : target;
  e.click();
  await frame();
  return e;
}
async function fill(target, value, root) {
  const e = typeof target === "string" ? await el(target, root) : target;
  e.value = value;
  e.dispatchEvent(new Event("input", { bubbles: true }));
  e.dispatchEvent(new Event("change", { bubbles: true }));
  await frame();
  return e;
}
// Resolves as soon as a DOM change makes `fn()` true (no polling: for measurements).
function whenDom(fn) {
  if (fn()) return Promise.resolve();
  return new Promise((resolve) => {
    const o = new MutationObserver(() => {
      if (fn()) { o.disconnect(); resolve(); }
    });
    o.observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
  });
}
async function call(cmd, args = {}) {
  return JSON.parse(await window.__VELMORA_BRIDGE__.post(cmd, args));
}
)JS";

// A probe body's baseline of a list: `plainRowsMs(names)` puts the names into a fresh <ul> as plain
// rows in one assignment and one layout read, and returns the milliseconds that took.
inline constexpr char kPlainRows[] = R"JS(
function plainRowsMs(names) {
  const host = document.createElement("ul");
  document.body.append(host);
  const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const html = names.map((n) => "<li>" + esc(n) + "</li>").join("");
  const t = performance.now();
  host.innerHTML = html;
  host.lastElementChild.getBoundingClientRect();
  const ms = performance.now() - t;
  host.remove();
  return ms;
}
)JS";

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

#define VELMORA_PAGE_PROBE(name)                                                                 \
  static ::velmora::bench::Probe page_probe_##name();                                            \
  static const ::velmora::bench::ProbeRegistrar page_probe_registrar_##name(#name, page_probe_##name); \
  static ::velmora::bench::Probe page_probe_##name()
