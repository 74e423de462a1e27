// The settings side of the page: a whole translation through the page against the same batches
// sent straight through the bridge, applying a 2,000-text cached pack against drawing the
// settings screen again in it, and opening the asset library of a card with 200 images against
// 200 plain rows of the same names. Each reports its ratio and target and never fails.
//
// The page translates its own source pack (zh-CN) and nothing else, so the translation case runs
// as many batches as that pack makes (reported as `batches`); a larger source would need a hook
// in the shipped page.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "probe.h"
#include "core/logger.h"
#include "services/asset_service.h"
#include "support/fake_provider/fake_provider.h"
#include "translation_echo.h"

namespace velmora::bench {
namespace {

constexpr char kPrefix[] = "译:";
constexpr char kCardId[] = "00000000-0000-4000-8000-000000000000";

// The provider every translation probe talks to: answers each batch at once, prefixed.
std::unique_ptr<testing::FakeProvider> provider;

// Starts the provider and makes it the default (and only) chat model of the stored settings.
void seed_translator(const std::filesystem::path& root) {
  provider = std::make_unique<testing::FakeProvider>();
  provider->answer_with([](const testing::RecordedRequest& r) { return e2e::translated(r, kPrefix); });
  seed_model(root, provider->base_url());
}

// Helpers of the translation bodies: translate `code` through the settings screen and wait until
// the list shows it.
const std::string kTranslateHelpers = std::string("const PREFIX = ") + nlohmann::json(kPrefix).dump() + R"JS(;
const listed = (code) => $$("cached-language-item").some((e) => e.dataset.lang === code);
async function translateInPage(code) {
  await fill("translate-code", code);
  const t = performance.now();
  $("translate-start").click();
  await whenDom(() => listed(code));
  return performance.now() - t;
}
location.hash = "#/settings";
await el("translate-code");
)JS";

}  // namespace

VELMORA_PAGE_PROBE(translation) {
  return {.seed = seed_translator,
          .body = kTranslateHelpers + R"JS(
    const runs = [], baselines = [];
    let batchCount = 0, texts = 0;
    for (let i = 0; i < 7; i++) {
      runs.push(await translateInPage("bench" + i));
      // The same batches, prepared from the pack the page saved, sent straight through the bridge.
      const pack = JSON.parse(await call("get_cached_translation", { lang: "bench" + i }));
      const keys = Object.keys(pack);
      const batches = [];
      for (let k = 0; k < keys.length; k += 40) {
        const batch = {};
        for (const key of keys.slice(k, k + 40)) batch[key] = pack[key].slice(PREFIX.length);
        batches.push(JSON.stringify(batch));
      }
      const merged = JSON.stringify(pack);
      const t = performance.now();
      for (const textsJson of batches) await call("ai_translate", { textsJson, targetLang: "base" + i });
      await call("save_translation_cache", { lang: "base" + i, translationsJson: merged });
      baselines.push(performance.now() - t);
      await call("delete_language_cache", { lang: "base" + i });
      batchCount = batches.length;
      texts = keys.length;
    }
    return { ms: median(runs), baseline_ms: median(baselines), batches: batchCount, texts };
  )JS"};
}

VELMORA_PAGE_PROBE(apply_language) {
  return {.seed = seed_translator,
          .body = kTranslateHelpers + R"JS(
    // The page's own pack, translated once, then padded to 2,000 texts.
    await translateInPage("bench");
    const pack = JSON.parse(await call("get_cached_translation", { lang: "bench" }));
    for (let i = Object.keys(pack).length; i < 2000; i++) pack["bench.padding.k" + i] = PREFIX + "文本 " + i;
    await call("save_translation_cache", { lang: "bench", translationsJson: JSON.stringify(pack) });
    const translated = () => $("nav-settings").textContent.startsWith(PREFIX) && $("translate-code");
    const runs = [], baselines = [];
    for (let i = 0; i < 7; i++) {
      const select = $("language-select");
      select.value = "zh-CN";
      select.dispatchEvent(new Event("change", { bubbles: true }));
      await whenDom(() => $("nav-settings").textContent === "设置");
      // The switch's own settings write is over before the measured one starts.
      while ((await call("get_settings")).language !== "zh-CN") await sleep(10);
      await sleep(50);
      const item = $$("cached-language-item").find((e) => e.dataset.lang === "bench");
      let t = performance.now();
      $("cached-language-use", item).click();
      await whenDom(translated);
      $("settings-view").lastElementChild.getBoundingClientRect();
      runs.push(performance.now() - t);

      location.hash = "#/cards";
      await whenDom(() => !$("settings-view"));
      await frame();
      t = performance.now();
      location.hash = "#/settings";
      await whenDom(() => $("settings-view") && translated());
      $("settings-view").lastElementChild.getBoundingClientRect();
      baselines.push(performance.now() - t);
    }
    return { ms: median(runs), baseline_ms: median(baselines), texts: Object.keys(pack).length };
  )JS"};
}

VELMORA_PAGE_PROBE(asset_library_200) {
  return {.seed =
              [](const std::filesystem::path& root) {
                seed_cards(root, 1);
                // A 32×32 PNG, 200 times.
                GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 32);
                gdk_pixbuf_fill(pixbuf, 0x8a4fd8ff);
                gchar* bytes = nullptr;
                gsize size = 0;
                gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", nullptr, nullptr);
                gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes), size);
                for (int i = 0; i < 200; ++i) {
                  auto r = services::upload_card_asset(global_logger(), kCardId, b64, "插图 " + std::to_string(i) + ".png", "image/png", {"插图"});
                  if (!r) throw std::runtime_error(r.error());
                }
                g_free(b64);
                g_free(bytes);
                g_object_unref(pixbuf);
              },
          .body = std::string(kPlainRows) + "const id = " + nlohmann::json(kCardId).dump() + R"JS(;
    const rows = () => $$("asset-item");
    // The list is open when its rows fill the window (or every row is there).
    const filled = () => {
      const r = rows();
      return r.length === 200 || (r.length > 0 && r[r.length - 1].getBoundingClientRect().top > innerHeight);
    };
    const runs = [], all = [], baselines = [], reads = [], inView = [];
    for (let i = 0; i < 7; i++) {
      location.hash = "#/cards";
      await whenDom(() => $("card-list-view") && !$("asset-library-view"));
      await frame();
      let t = performance.now();
      location.hash = "#/assets/" + id;
      await whenDom(filled);
      runs.push(performance.now() - t);
      await whenDom(() => rows().length === 200);
      rows()[199].getBoundingClientRect();
      all.push(performance.now() - t);

      // The thumbnails of the rows in view; each is read once (one get_asset per thumbnail).
      const visible = rows().filter((r) => { const b = r.getBoundingClientRect(); return b.bottom > 0 && b.top < innerHeight; });
      await waitFor("the thumbnails in view", () => visible.every((r) => r.querySelector("img")));
      await sleep(300);
      reads.push($$("asset-thumb").length + $$("asset-thumb-failed").length);
      inView.push(visible.length);

      baselines.push(plainRowsMs(texts("asset-name")));
    }
    return { ms: median(runs), all_rows_ms: median(all), baseline_ms: median(baselines),
             get_asset_calls: Math.max(...reads), rows_in_view: Math.min(...inView) };
  )JS"};
}

namespace {

void BM_TranslateLanguage(benchmark::State& state) {
  report_probe(state, "translation", 1.2, {{"batches"}, {"texts"}});
}
BENCHMARK(BM_TranslateLanguage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApplyLanguage(benchmark::State& state) { report_probe(state, "apply_language", 3.0, {{"texts"}}); }
BENCHMARK(BM_ApplyLanguage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Also: the thumbnails read at opening are at most the rows in view plus one.
void BM_AssetLibrary200(benchmark::State& state) {
  const auto f = report_probe(state, "asset_library_200", 2.0, {{"all_rows_ms"}, {"get_asset_calls"}, {"rows_in_view"}});
  if (f.is_object()) state.counters["calls_met"] = f.value("get_asset_calls", 0.0) <= f.value("rows_in_view", 0.0) + 1 ? 1 : 0;
}
BENCHMARK(BM_AssetLibrary200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
