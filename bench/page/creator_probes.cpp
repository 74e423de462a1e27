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

#include "harness.h"
#include "probe.h"
#include "real_input.h"

namespace velmora::bench {
namespace {

// Helpers: makeCard(name, pictures) makes a card of 200 blocks and eight characters through the
// commands, with a 1 MiB portrait each ("heavy") or none ("light"), and answers its id.
constexpr const char kCards[] = R"JS(
const makeCard = async (name, picture) => {
  const card = JSON.parse(await call("create_card", { name }));
  card.basePrompt.blocks = Array.from({ length: 200 }, (_, i) =>
    ({ blockId: "b" + i, blockName: "块" + i, content: "港口终年起雾，灯塔已熄灭十年。".repeat(8), order: i }));
  card.characters = Array.from({ length: 8 }, (_, i) => ({ characterId: "c" + i, name: "角色" + i, personality: "", appearance: "",
    initialRelationship: "", avatar: "", portrait: picture ? "data:image/png;base64," + "QUJD".repeat(262144) : "" }));
  await call("save_card", { cardJson: JSON.stringify(card) });
  return card.cardId;
};
// Opens the card in the creator, discarding the edits of the card open before.
const openCreator = async (id) => {
  location.hash = "#/create/" + encodeURIComponent(id);
  await frame();
  if ($("leave-dialog")) await click("leave-discard", $("leave-dialog"));
  await waitFor("the creator", () => $("creator-view")?.dataset.cardId === id && $("card-name"), 60000);
};
)JS";

VELMORA_PAGE_PROBE(creator_keystroke) {
  return {.body = std::string(kCards) + R"JS(
    // One keystroke in block 100's name: from the input event to the DOM that shows it (the
    // row's handle is named after the block, the name isolated: FSI … PDI). Timed in runs of ten keystrokes, one after the
    // other's DOM, since the page's clock counts whole milliseconds. Light and heavy take
    // turns, twice each.
    const keystrokes = async (id, times) => {
      await openCreator(id);
      await click("tab-blocks");
      const row = (await waitFor("the blocks", () => $$("block-list-item")))[100];
      const input = $("block-name", row), handle = $("drag-handle", row);
      const keystroke = async () => {
        const value = input.value + "字";
        input.value = value;
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await whenDom(() => handle.getAttribute("aria-label").endsWith(value + "\u2069"));
      };
      for (let run = 0; run < 8; run++) {
        const t = performance.now();
        for (let i = 0; i < 10; i++) await keystroke();
        if (run > 0) times.push((performance.now() - t) / 10);
        await frame();
      }
    };
    const ids = { heavy: await makeCard("重", true), light: await makeCard("轻", false) };
    const light = [], heavy = [];
    for (let round = 0; round < 2; round++) {
      await keystrokes(ids.light, light);
      await keystrokes(ids.heavy, heavy);
    }
    return { ms: median(heavy), baseline_ms: median(light) };
  )JS"};
}

VELMORA_PAGE_PROBE(creator_preview_typing) {
  return {.body = std::string(kCards) + R"JS(
    // 100 keystrokes 20 ms apart into the intro page while its preview shows.
    await openCreator(await makeCard("轻", false));
    await click("tab-intro");
    await waitFor("the first preview", () => Number($("intro-preview").dataset.rendered ?? 0) >= 1);
    await sleep(500);
    const before = Number($("intro-preview").dataset.rendered);
    const html = $("intro-html");
    for (let i = 0; i < 100; i++) {
      html.value += "雾";
      html.dispatchEvent(new Event("input", { bubbles: true }));
      await sleep(20);
    }
    await sleep(1000);
    return { reloads: Number($("intro-preview").dataset.rendered) - before };
  )JS"};
}

VELMORA_PAGE_PROBE(creator_save) {
  return {.body = std::string(kCards) + R"JS(
    // The page's save (serialise, check, invoke, until the reply is shown) against save_card of
    // the same card's text, serialised beforehand; alternating, medians of the later runs. A
    // keystroke in a block before each page save makes it serialise the edited card.
    const id = await makeCard("重", true);
    await openCreator(id);
    const button = $("creator-save");
    const text = await call("load_card", { cardId: id });
    await click("tab-blocks");
    const input = $("block-name", (await waitFor("the blocks", () => $$("block-list-item")))[100]);
    const page = [], direct = [];
    for (let i = 0; i < 12; i++) {
      input.value += "字";
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      let t = performance.now();
      button.click();
      await whenDom(() => button.disabled);
      await whenDom(() => !button.disabled);
      page.push(performance.now() - t);
      await sleep(50);
      t = performance.now();
      await call("save_card", { cardJson: text });
      direct.push(performance.now() - t);
      await sleep(50);
    }
    return { ms: median(page.slice(2)), baseline_ms: median(direct.slice(2)), bytes: text.length };
  )JS"};
}

// Typing with real keys, 40 characters at 40 a second, as a person types.
constexpr char kTyped[] = "Fog on the harbour; the lamp is dark now";
static_assert(sizeof kTyped - 1 == 40);
constexpr unsigned kKeyIntervalMs = 25;
constexpr int kTypingRounds = 3;

// Page helpers of the typing probe: show(hash) goes there, discarding the creator's edits;
// arm(field) puts the wall-clock time of the frame after the field first holds 40 characters
// more than now into window.__typedShownAt.
constexpr const char kTypingHelpers[] = R"JS(
const show = async (hash) => {
  if (location.hash === hash) return;
  location.hash = hash;
  await frame();
  if ($("leave-dialog")) await click("leave-discard", $("leave-dialog"));
  await waitFor(hash, () => location.hash === hash);
};
const arm = (field) => {
  window.__typedShownAt = null;
  const want = field.value.length + 40;
  const seen = () => {
    if (field.value.length < want) return;
    field.removeEventListener("input", seen);
    requestAnimationFrame(() => setTimeout(() => { window.__typedShownAt = performance.timeOrigin + performance.now(); }));
  };
  field.addEventListener("input", seen);
  return true;
};
)JS";

// Where the typing goes: `open` is a page body that shows the field and answers it; `close` (a
// page body, may be empty) runs after the typing.
struct TypingTarget {
  const char* figure;
  const char* open;
  const char* close;
};

constexpr TypingTarget kTypingTargets[] = {
    {"dialog",
     R"JS(await show("#/cards"); await click("new-card"); return await el("dialog-input");)JS",
     R"JS(await click("dialog-cancel", $("new-card-dialog"));)JS"},
    {"name", R"JS(await openCreator(window.__typingCards.empty); await click("tab-basic"); return await el("card-name");)JS", ""},
    {"opening", R"JS(await openCreator(window.__typingCards.empty); await click("tab-basic"); return await el("opening-message");)JS", ""},
    {"name_200", R"JS(await openCreator(window.__typingCards.blocks); await click("tab-basic"); return await el("card-name");)JS", ""},
    {"opening_200", R"JS(await openCreator(window.__typingCards.blocks); await click("tab-basic"); return await el("opening-message");)JS", ""},
    {"block_200", R"JS(await openCreator(window.__typingCards.blocks); await click("tab-blocks"); return await el("block-content");)JS", ""},
};

// Adds the steps of one typing into `target`: open and arm it, a real click on it, the keys, and
// the time from the last key to the frame after the field holds them all, appended to
// figures[target.figure].
void add_typing(e2e::Harness& h, nlohmann::json& figures, const TypingTarget& target) {
  static double last_key_ms = 0;
  const std::string helpers = std::string(kCards) + kTypingHelpers;
  h.js(std::string("open ") + target.figure,
       probe_page_body(helpers + "const field = await (async () => {" + target.open + "})();\n" +
                       "window.__typingTarget = field; return arm(field);"),
       [](const nlohmann::json&) {});
  e2e::real_click(h, std::string("click into ") + target.figure,
                  probe_page_body("return centreOf(window.__typingTarget);"));
  e2e::real_type(h, std::string("type into ") + target.figure, kTyped, kKeyIntervalMs,
                 [] { last_key_ms = static_cast<double>(g_get_real_time()) / 1e3; });
  h.add([&h, &figures, figure = std::string(target.figure),
         close = std::string(target.close), helpers](e2e::Harness::Next next) {
    const std::string body = probe_page_body(helpers + "const shown = await waitFor('all the keys', () => window.__typedShownAt, 120000);\n" +
                                             "window.__typingTarget = null;\n" +
                                             close + "\nreturn shown - " + std::to_string(last_key_ms) + ";");
    h.evaluate(body, [&h, &figures, figure, next](std::optional<nlohmann::json> v, std::string error) {
      h.expect("the keys shown in " + figure, v && v->is_number(), error);
      if (v && v->is_number()) figures[figure].push_back(*v);
      next();
    });
  });
}

VELMORA_PAGE_PROBE(creator_typing) {
  return {.body = std::string(kCards) + R"JS(
            window.__typingCards = {
              empty: JSON.parse(await call("create_card", { name: "空" })).cardId,
              blocks: await makeCard("块", false),
            };
          )JS",
          .steps = [](e2e::Harness& h, nlohmann::json& figures) {
            for (int round = 0; round < kTypingRounds; ++round)
              for (const TypingTarget& target : kTypingTargets) add_typing(h, figures, target);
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

void BM_CreatorTyping200Blocks(benchmark::State& state) { report_typing(state, {"name_200", "opening_200", "block_200"}); }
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
