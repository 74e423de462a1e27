// Benchmark probes of the settings side: a whole translation through the page against the same
// batches straight through the bridge, applying a cached pack of 2,000 texts against drawing the
// settings screen again in it, and the asset library of a card with 200 images against plain rows.
import { $, $$, call, el, fill, frame, query, sleep, texts, until, waitFor, whenDom } from "../driver";
import { median, plainRowsMs } from "./common";

/** What the benchmark's fake translator puts before every text it answers. */
export type Translator = { prefix: string };

const listed = (code: string) => $$("cached-language-item").some((e) => e.dataset.lang === code);

// Translates `code` through the settings screen: the milliseconds until the list shows it.
async function translateInPage(code: string) {
  await fill("translate-code", code);
  const t = performance.now();
  $("translate-start").click();
  await whenDom(() => listed(code));
  return performance.now() - t;
}

async function openSettings() {
  location.hash = "#/settings";
  await el("translate-code");
}

/**
 * The page's translation of its own pack (`ms`) against the same batches, prepared from the pack
 * it saved, sent straight through the bridge (`baseline_ms`); how many `batches` and `texts`.
 */
export async function translation({ prefix }: Translator) {
  await openSettings();
  const runs: number[] = [],
    baselines: number[] = [];
  let batchCount = 0,
    textCount = 0;
  for (let i = 0; i < 7; i++) {
    runs.push(await translateInPage("bench" + i));
    const pack: Record<string, string> = JSON.parse(await call("get_cached_translation", { lang: "bench" + i }));
    const keys = Object.keys(pack);
    const batches: string[] = [];
    for (let k = 0; k < keys.length; k += 40) {
      const batch: Record<string, string> = {};
      for (const key of keys.slice(k, k + 40)) batch[key] = (pack[key] ?? "").slice(prefix.length);
      batches.push(JSON.stringify(batch));
    }
    const merged = JSON.stringify(pack);
    const t = performance.now();
    for (const textsJson of batches) await call("ai_translate", { textsJson, targetLang: "base" + i });
    await call("save_translation_cache", { lang: "base" + i, translationsJson: merged });
    baselines.push(performance.now() - t);
    await call("delete_language_cache", { lang: "base" + i });
    batchCount = batches.length;
    textCount = keys.length;
  }
  return { ms: median(runs), baseline_ms: median(baselines), batches: batchCount, texts: textCount };
}

/**
 * Applying a cached pack of 2,000 texts (the page's own, translated once, then padded), to the
 * settings screen shown in it (`ms`), against entering the settings screen again in it
 * (`baseline_ms`); `texts`: the pack's size.
 */
export async function applyLanguage({ prefix }: Translator) {
  await openSettings();
  await translateInPage("bench");
  const pack: Record<string, string> = JSON.parse(await call("get_cached_translation", { lang: "bench" }));
  for (let i = Object.keys(pack).length; i < 2000; i++) pack["bench.padding.k" + i] = prefix + "文本 " + i;
  await call("save_translation_cache", { lang: "bench", translationsJson: JSON.stringify(pack) });
  const translated = () => $("nav-settings").textContent?.startsWith(prefix) && query("translate-code");
  const layOut = () => $("settings-view").lastElementChild?.getBoundingClientRect();
  const runs: number[] = [],
    baselines: number[] = [];
  for (let i = 0; i < 7; i++) {
    const select = $<HTMLSelectElement>("language-select");
    select.value = "zh-CN";
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await whenDom(() => $("nav-settings").textContent === "设置");
    // The switch's own settings write is over before the measured one starts.
    await until("the switch's write", async () => (await call("get_settings")).language === "zh-CN");
    await sleep(50);
    const item = $$("cached-language-item").find((e) => e.dataset.lang === "bench");
    if (!item) throw new Error("the pack is not listed");
    let t = performance.now();
    $("cached-language-use", item).click();
    await whenDom(translated);
    layOut();
    runs.push(performance.now() - t);

    location.hash = "#/cards";
    await whenDom(() => !query("settings-view"));
    await frame();
    t = performance.now();
    location.hash = "#/settings";
    await whenDom(() => query("settings-view") && translated());
    layOut();
    baselines.push(performance.now() - t);
  }
  return { ms: median(runs), baseline_ms: median(baselines), texts: Object.keys(pack).length };
}

/**
 * Opening the asset library of a card with 200 images until its rows fill the window (`ms`) and
 * until all 200 are laid out (`all_rows_ms`), against the same names as plain rows
 * (`baseline_ms`); the thumbnails read at opening (`get_asset_calls`) and the rows in view.
 */
export async function assetLibrary200({ cardId }: { cardId: string }) {
  const rows = () => $$("asset-item");
  // The list is open when its rows fill the window (or every row is there).
  const filled = () => {
    const r = rows();
    return r.length === 200 || (r.length > 0 && (r.at(-1)?.getBoundingClientRect().top ?? 0) > innerHeight);
  };
  const runs: number[] = [],
    all: number[] = [],
    baselines: number[] = [],
    reads: number[] = [],
    inView: number[] = [];
  for (let i = 0; i < 7; i++) {
    location.hash = "#/cards";
    await whenDom(() => query("card-list-view") && !query("asset-library-view"));
    await frame();
    const t = performance.now();
    location.hash = "#/assets/" + cardId;
    await whenDom(filled);
    runs.push(performance.now() - t);
    await whenDom(() => rows().length === 200);
    rows()[199]?.getBoundingClientRect();
    all.push(performance.now() - t);

    // The thumbnails of the rows in view; each is read once (one get_asset per thumbnail).
    const visible = rows().filter((r) => {
      const b = r.getBoundingClientRect();
      return b.bottom > 0 && b.top < innerHeight;
    });
    await waitFor("the thumbnails in view", () => visible.every((r) => r.querySelector("img")));
    // Late reads would show within this window.
    await sleep(300);
    reads.push($$("asset-thumb").length + $$("asset-thumb-failed").length);
    inView.push(visible.length);

    baselines.push(plainRowsMs(texts("asset-name")));
  }
  return {
    ms: median(runs),
    all_rows_ms: median(all),
    baseline_ms: median(baselines),
    get_asset_calls: Math.max(...reads),
    rows_in_view: Math.min(...inView),
  };
}
