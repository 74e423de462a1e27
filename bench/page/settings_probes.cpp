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

#include "core/logger.h"
#include "driver.h"
#include "probe.h"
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

// The page step `name` of the translation probes (ui/e2e/probes/settings.ts).
e2e::PageStep translator_step(const char* name) {
  return e2e::step(std::string("probes.settings.") + name, {{"prefix", kPrefix}});
}

}  // namespace

VELMORA_PAGE_PROBE(translation) { return {.seed = seed_translator, .step = translator_step("translation")}; }

VELMORA_PAGE_PROBE(apply_language) { return {.seed = seed_translator, .step = translator_step("applyLanguage")}; }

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
                  auto r = services::upload_card_asset(global_logger(), kCardId, b64,
                                                       "插图 " + std::to_string(i) + ".png", "image/png", {"插图"});
                  if (!r) throw std::runtime_error(r.error());
                }
                g_free(b64);
                g_free(bytes);
                g_object_unref(pixbuf);
              },
          .step = e2e::step("probes.settings.assetLibrary200", {{"cardId", kCardId}})};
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
  const auto f =
      report_probe(state, "asset_library_200", 2.0, {{"all_rows_ms"}, {"get_asset_calls"}, {"rows_in_view"}});
  if (f.is_object())
    state.counters["calls_met"] = f.value("get_asset_calls", 0.0) <= f.value("rows_in_view", 0.0) + 1 ? 1 : 0;
}
BENCHMARK(BM_AssetLibrary200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
