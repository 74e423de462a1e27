/*
 * Runs named page probes in a child copy of this program and turns the figures they print into
 * benchmark counters. Each probe adds itself to a name-keyed map during static initialisation.
 * run_probe re-executes the binary with "--probe" and a name in a fresh data root. probe_child
 * finds the probe, seeds the root through start_program, and once the page loads either evaluates
 * the probe's one step or hands its steps to a Harness. The child prints a JSON object and exits,
 * and report_ratio compares the measured time with its baseline against a target ratio.
 */
#include "probe.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "bench/support/child_process.h"
#include "db_rows.h"
#include "harness.h"
#include "shell/gtk/start.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "test_app.h"

namespace velmora::bench {
namespace {

// The map is a function-local static, so registrars built during static initialisation in any
// order find it already constructed.
std::map<std::string, ProbeFn>& probes() {
  static std::map<std::string, ProbeFn> all;
  return all;
}

// An async function body: waits for the page's boot, puts the value of `step` in `figures`, then
// runs `tail` (which returns).
std::string after_boot(const e2e::PageStep& step, const std::string& tail) {
  return "await " + e2e::run_expression(e2e::step("probes.common.booted")) + ";\nconst figures = await " +
         e2e::run_expression(step) + ";\n" + tail;
}

// Runs the probe's page step, then its harness steps, and prints the figures they leave. The harness reports
// each step on standard output: that goes to standard error, so that standard output carries
// the figures alone.
void run_steps(const Probe& probe, WebKitWebView* view) {
  // Standard output is duplicated before descriptor 1 is pointed at standard error, so the figures
  // can still reach the real standard output at the end.
  static const int figures_out = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // These are static, so the references that the harness steps capture stay valid after this
  // function returns.
  static e2e::Harness h;
  static nlohmann::json figures = nlohmann::json::object();
  // The probe's own step runs first and its value is discarded; the figures come only from the
  // steps added next.
  h.js("the probe's step", after_boot(probe.step, "return true;"), [](const nlohmann::json&) {});
  probe.steps(h, figures);
  // If any step failed, the child exits with status 1 and writes no figures, which run_probe
  // reports as a failure.
  h.run(view, [](int, int failed) {
    if (failed > 0) {
      std::fprintf(stderr, "probe failed: %d steps failed\n", failed);
      std::_Exit(1);
    }
    const std::string text = figures.dump() + "\n";
    if (write(figures_out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(1);
    std::_Exit(0);
  });
}

}  // namespace

ProbeRegistrar::ProbeRegistrar(const char* name, ProbeFn fn) { probes()[name] = fn; }

nlohmann::json run_probe(const std::string& name) {
  testing::TempDataRoot home;
  const auto r = testing::run_process({self_path(), "--probe", name}, child_env(home));
  // Parsing with exceptions off turns bad output into a discarded value; the is_object check
  // rejects that, and null is returned so report_figures skips.
  auto figures = nlohmann::json::parse(r.out, nullptr, false);
  if (r.status != 0 || !figures.is_object()) {
    std::fprintf(stderr, "probe %s failed (status %d): %s%s\n", name.c_str(), r.status, r.out.c_str(), r.err.c_str());
    return nullptr;
  }
  return figures;
}

// This is the upper median: {1, 2, 3, 4} gives values[2] = 3. An empty list gives 0, which
// report_ratio treats as a failed child.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void report_ratio(benchmark::State& state, double ms, double baseline_ms, double target) {
  if (ms <= 0 || baseline_ms <= 0) {
    state.SkipWithError("a child failed");
    return;
  }
  state.SetIterationTime(ms / 1e3);
  state.counters["baseline_ms"] = baseline_ms;
  state.counters["ratio"] = ms / baseline_ms;
  state.counters["target"] = target;
  // For example, 130 ms against a 100 ms baseline is a ratio of 1.3, which meets a target of 1.3.
  state.counters["met"] = ms / baseline_ms <= target ? 1 : 0;
}

void report_figures(benchmark::State& state, const nlohmann::json& figures, const char* ms_key,
                    const char* baseline_key, double target, std::initializer_list<FigureCounter> counters) {
  for (auto _ : state) {
    if (!figures.is_object()) {
      state.SkipWithError("the probe failed");
      break;
    }
    report_ratio(state, figures.value(ms_key, 0.0), figures.value(baseline_key, 0.0), target);
    // A counter without `from` reads the key of its own name, so {"commits"} reads "commits". A
    // missing key gives 0.
    for (const FigureCounter& c : counters) state.counters[c.name] = figures.value(c.from ? c.from : c.name, 0.0);
  }
}

nlohmann::json report_probe(benchmark::State& state, const std::string& name, double target,
                            std::initializer_list<FigureCounter> counters) {
  nlohmann::json figures = run_probe(name);
  report_figures(state, figures, "ms", "baseline_ms", target, counters);
  return figures;
}

void probe_child(const std::string& name) {
  auto it = probes().find(name);
  if (it == probes().end()) {
    std::fprintf(stderr, "no probe %s\n", name.c_str());
    std::_Exit(2);
  }
  // The probe is static because the hook below captures nothing and must still reach it.
  static Probe probe = it->second();
  shell::gtk::ShellHooks hooks;
  hooks.on_page_loaded = [](shell::gtk::Shell& shell) {
    // A later page load does nothing, so the probe starts at most once.
    static bool started = false;
    if (started) return;
    started = true;
    if (probe.steps) return run_steps(probe, shell.view());
    const std::string body = after_boot(probe.step, "return JSON.stringify(figures);");
    webkit_web_view_call_async_javascript_function(
        shell.view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (!v) {
            std::fprintf(stderr, "probe failed: %s\n", error ? error->message : "?");
            std::_Exit(1);
          }
          // The body ends with JSON.stringify(figures), so this text is already the figures' JSON.
          char* text = jsc_value_to_string(v);
          std::printf("%s\n", text ? text : "null");
          std::fflush(stdout);
          std::_Exit(0);
        },
        nullptr);
  };
  // The page steps are injected as a user script, so the probe functions that after_boot calls
  // exist when it runs.
  hooks.user_scripts.push_back(e2e::page_steps_script());
  start_program(probe.seed, std::move(hooks));
}

void start_program(std::function<void(const std::filesystem::path& data_root)> seed, shell::gtk::ShellHooks hooks) {
  shell::gtk::ShellParts parts = e2e::test_parts();
  // The seed runs after the base setup and writes into XDG_DATA_HOME/Velmora, taken from the
  // child's environment.
  parts.setup = [base = std::move(parts.setup), seed = std::move(seed)] {
    base();
    if (seed) seed(std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Velmora");
  };
  // Onboarding is marked as completed, so its notice does not cover the page being measured.
  hooks.user_scripts.push_back("localStorage.setItem('onboarding_completed', 'true');");
  shell::gtk::start_application(std::move(parts), std::move(hooks));
}

void seed_cards(const std::filesystem::path& data_root, int count) {
  static const char* const names[] = {"雾港",           "Alpha",      "长夜将明", "The Lighthouse", "青石巷",
                                      "Midnight Train", "山海异闻录", "bravo",    "星落之城",       "Ashen Crown"};
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({fmt::format("00000000-0000-4000-8000-{:012}", i),
                    fmt::format("{} {}", names[i % std::size(names)], i),
                    fmt::format("2026-01-01T00:00:00.{:06}+00:00", count - i), std::to_string(i % 5)});
  e2e::insert_rows(data_root, "INSERT INTO cards VALUES (?1, ?2, ?3, ?3, ?4)", rows);
}

void seed_model(const std::filesystem::path& data_root, const std::string& base_url) {
  const nlohmann::json model = {
      {"modelId", "bench"},         {"alias", "bench"},           {"apiKey", "k"},
      {"apiBaseUrl", base_url},     {"modelName", "bench-model"}, {"inputPricePerMillion", 0},
      {"outputPricePerMillion", 0}, {"contextWindowSize", 0},     {"enableAdvancedTokenStats", false},
      {"provider", nullptr}};
  e2e::insert_rows(data_root, "INSERT OR REPLACE INTO global_settings (key, value) VALUES (?1, ?2)",
                   {{"models", nlohmann::json::array({model}).dump()}, {"default_model_id", "bench"}});
}

}  // namespace velmora::bench
