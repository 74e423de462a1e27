// The creator studio on a heavy card (200 blocks and 8 MiB of pictures): a keystroke in a block
// against the same card without pictures, the live preview's reloads while typing, and the
// page's whole save against save_card of the same text already serialised. Typing with real keys
// into the creator's fields against the new-card dialog's name field.
#include <glib.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "driver.h"
#include "harness.h"
#include "probe.h"
#include "real_input.h"

namespace velmora::bench {
namespace {

VELMORA_PAGE_PROBE(creator_keystroke) { return {.step = e2e::step("probes.creator.keystroke")}; }

VELMORA_PAGE_PROBE(creator_preview_typing) { return {.step = e2e::step("probes.creator.previewTyping")}; }

VELMORA_PAGE_PROBE(creator_save) { return {.step = e2e::step("probes.creator.save")}; }

// Typing with real keys, 40 characters at 40 a second, as a person types.
constexpr char kTyped[] = "Fog on the harbour; the lamp is dark now";
static_assert(sizeof kTyped - 1 == 40);
constexpr unsigned kKeyIntervalMs = 25;
constexpr int kTypingRounds = 3;

// Where the typing goes, each a figure of the probe (probes.creator.TypingTarget): the new-card
// dialog's name field (the baseline), and the creator's fields of an empty card and of one with
// 200 blocks.
constexpr const char* kTypingTargets[] = {"dialog", "name", "opening", "name_200", "opening_200", "block_200"};

// Adds the steps of one typing into `target`: show and arm the field, a real click on it, the
// keys, and the time from the last key to the frame after the field holds them all, appended to
// figures[target].
void add_typing(e2e::Harness& h, nlohmann::json& figures, const std::string& target) {
  static double last_key_ms = 0;
  h.js("open " + target,
       e2e::run_body(e2e::step("probes.creator.typeInto", {{"target", target}, {"keys", sizeof kTyped - 1}})),
       [](const nlohmann::json&) {});
  e2e::real_click(h, "click into " + target, e2e::run_body(e2e::step("probes.creator.typingCentre")));
  e2e::real_type(h, "type into " + target, kTyped, kKeyIntervalMs,
                 [] { last_key_ms = static_cast<double>(g_get_real_time()) / 1e3; });
  h.add([&h, &figures, target](e2e::Harness::Next next) {
    const std::string body =
        e2e::run_body(e2e::step("probes.creator.typed", {{"target", target}, {"lastKeyMs", last_key_ms}}));
    h.evaluate(body, [&h, &figures, target, next](std::optional<nlohmann::json> v, std::string error) {
      const bool shown = v && v->is_object() && (*v)["ms"].is_number();
      h.expect("the keys shown in " + target, shown, error);
      if (shown) figures[target].push_back((*v)["ms"]);
      next();
    });
  });
}

VELMORA_PAGE_PROBE(creator_typing) {
  return {.step = e2e::step("probes.creator.makeTypingCards"), .steps = [](e2e::Harness& h, nlohmann::json& figures) {
            for (int round = 0; round < kTypingRounds; ++round)
              for (const char* target : kTypingTargets) add_typing(h, figures, target);
          }};
}

// The median of a figure's list of runs; 0 when there is none.
double median_of(const nlohmann::json& list) {
  std::vector<double> v;
  if (list.is_array())
    for (const auto& x : list)
      if (x.is_number()) v.push_back(x.get<double>());
  return median(std::move(v));
}

// One run of the typing probe for both of its benchmarks.
const nlohmann::json& typing_figures() {
  static const nlohmann::json figures = run_probe("creator_typing");
  return figures;
}

// The slowest of the creator's `fields` against the dialog: met when within 1.2 times the
// dialog's time plus one frame (1/60 s).
void report_typing(benchmark::State& state, std::initializer_list<const char*> fields) {
  const nlohmann::json& f = typing_figures();
  for (auto _ : state) {
    if (!f.is_object()) {
      state.SkipWithError("the probe failed");
      break;
    }
    const double dialog = median_of(f["dialog"]), target = 1.2 * dialog + 1000.0 / 60;
    double slowest = 0;
    bool all = dialog > 0;
    for (const char* field : fields) {
      const double ms = median_of(f[field]);
      state.counters[std::string(field) + "_ms"] = ms;
      slowest = std::max(slowest, ms);
      all = all && ms > 0;
    }
    state.SetIterationTime(slowest / 1e3);
    state.counters["dialog_ms"] = dialog;
    state.counters["target_ms"] = target;
    state.counters["met"] = all && slowest <= target ? 1 : 0;
  }
}

void BM_CreatorTyping(benchmark::State& state) { report_typing(state, {"name", "opening"}); }
BENCHMARK(BM_CreatorTyping)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreatorTyping200Blocks(benchmark::State& state) {
  report_typing(state, {"name_200", "opening_200", "block_200"});
}
BENCHMARK(BM_CreatorTyping200Blocks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreatorKeystroke(benchmark::State& state) { report_probe(state, "creator_keystroke", 1.5); }
BENCHMARK(BM_CreatorKeystroke)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreatorSave(benchmark::State& state) { report_probe(state, "creator_save", 1.25, {{"card_bytes", "bytes"}}); }
BENCHMARK(BM_CreatorSave)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreatorPreviewReloads(benchmark::State& state) {
  for (auto _ : state) {
    const auto f = run_probe("creator_preview_typing");
    if (!f.is_object()) {
      state.SkipWithError("the probe failed");
      break;
    }
    const double reloads = f.value("reloads", -1.0);
    state.counters["reloads"] = reloads;
    state.counters["target"] = 2;
    state.counters["met"] = reloads >= 0 && reloads <= 2;
  }
}
BENCHMARK(BM_CreatorPreviewReloads)->Iterations(1);

}  // namespace
}  // namespace velmora::bench
