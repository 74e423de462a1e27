// The creator studio on a heavy card (200 blocks and 8 MiB of pictures): a keystroke in a block
// against the same card without pictures, the live preview's reloads while typing, and the
// page's whole save against save_card of the same text already serialised.
#include <benchmark/benchmark.h>

#include "probe.h"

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
    // row's handle is named after the block). Timed in runs of ten keystrokes, one after the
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
        await whenDom(() => handle.getAttribute("aria-label").endsWith(value));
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
