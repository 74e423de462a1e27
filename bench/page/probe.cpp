#include "probe.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include <fmt/format.h>

#include "bench/support/child_process.h"
#include "driver.h"
#include "shell/gtk/start.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "test_app.h"

namespace velmora::bench {
namespace {

std::map<std::string, ProbeFn>& probes() {
  static std::map<std::string, ProbeFn> all;
  return all;
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

}  // namespace

ProbeRegistrar::ProbeRegistrar(const char* name, ProbeFn fn) { probes()[name] = fn; }

nlohmann::json run_probe(const std::string& name) {
  testing::TempDataRoot home;
  const auto r = testing::run_process({self_path(), "--probe", name}, child_env(home));
  auto figures = nlohmann::json::parse(r.out, nullptr, false);
  if (r.status != 0 || !figures.is_object()) {
    std::fprintf(stderr, "probe %s failed (status %d): %s%s\n", name.c_str(), r.status, r.out.c_str(), r.err.c_str());
    return nullptr;
  }
  return figures;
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
  state.counters["met"] = ms / baseline_ms <= target ? 1 : 0;
}

nlohmann::json report_probe(benchmark::State& state, const std::string& name, double target) {
  const auto f = run_probe(name);
  if (!f.is_object()) {
    state.SkipWithError("the probe failed");
    return nullptr;
  }
  report_ratio(state, f.value("ms", 0.0), f.value("baseline_ms", 0.0), target);
  return f;
}

void probe_child(const std::string& name) {
  auto it = probes().find(name);
  if (it == probes().end()) {
    std::fprintf(stderr, "no probe %s\n", name.c_str());
    std::_Exit(2);
  }
  static Probe probe = it->second();
  shell::gtk::ShellParts parts = e2e::test_parts();
  parts.setup = [base = std::move(parts.setup)] {
    base();
    const char* home = std::getenv("XDG_DATA_HOME");
    if (probe.seed) probe.seed(std::filesystem::path(home) / "Velmora");
  };
  shell::gtk::ShellHooks hooks;
  if (probe.onboarded) hooks.user_scripts = {"localStorage.setItem('onboarding_completed', 'true');"};
  hooks.on_page_loaded = [](shell::gtk::Shell& shell) {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string body = std::string(e2e::kPageDriver) +
                             "await waitFor('boot', () => document.documentElement.dataset.ready, 60000);\n" +
                             "const figures = await (async () => {" + probe.body + "})();\n" +
                             "return JSON.stringify(figures);";
    webkit_web_view_call_async_javascript_function(
        shell.view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer) {
          GError* error = nullptr;
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (!v) {
            std::fprintf(stderr, "probe failed: %s\n", error ? error->message : "?");
            std::_Exit(1);
          }
          char* text = jsc_value_to_string(v);
          std::printf("%s\n", text ? text : "null");
          std::fflush(stdout);
          std::_Exit(0);
        },
        nullptr);
  };
  shell::gtk::start_application(std::move(parts), std::move(hooks));
}

void seed_cards(const std::filesystem::path& data_root, int count) {
  static const char* const names[] = {"雾港", "Alpha", "长夜将明", "The Lighthouse", "青石巷", "Midnight Train",
                                      "山海异闻录", "bravo", "星落之城", "Ashen Crown"};
  sqlite3* db = nullptr;
  if (sqlite3_open((data_root / "data.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("open data.db");
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO cards VALUES (?1, ?2, ?3, ?3, ?4)", -1, &st, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::string id = fmt::format("00000000-0000-4000-8000-{:012}", i);
    const std::string name = fmt::format("{} {}", names[i % std::size(names)], i);
    const std::string at = fmt::format("2026-01-01T00:00:00.{:06}+00:00", count - i);
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 4, i % 5);
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

}  // namespace velmora::bench
