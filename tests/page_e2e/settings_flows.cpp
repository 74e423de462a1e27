// The settings screen across a restart: chat models with the connection test and the default,
// image models planted beside them and never touched, the preset library, and an interface
// language translated through the fake provider, applied, kept, re-translated with a failure
// that leaves the previous pack as it was, and deleted. Run by CTest as a fixture pair over one
// kept state folder (settings_first, then settings_second).
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "page_steps.h"
#include "translation_echo.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char kLang[] = "测试语";
constexpr const char kPrefix[] = "测:";

// The image-generation entries planted before the page loads; every write of the page keeps them.
const nlohmann::ordered_json kImageModels = nlohmann::ordered_json::array({{{"modelId", "img-1"},
                                        {"alias", "画师"},
                                        {"apiKey", "ik-1"},
                                        {"apiBaseUrl", "https://images.example"},
                                        {"modelName", "painter"},
                                        {"inputPricePerMillion", 0.5},
                                        {"outputPricePerMillion", 0},
                                        {"contextWindowSize", 0},
                                        {"enableAdvancedTokenStats", true},
                                        {"provider", "openai"}}});

// The stored image models and their default as JSON text in the back end's key order (`images`),
// and what they must be.
constexpr const char kStoredImages[] =
    "const st = await call('get_settings'); const images = JSON.stringify([st.imageGenModels, st.defaultImageGenModel]);";
const std::string kPlantedImages = "[" + kImageModels.dump() + ",\"img-1\"]";

// Brings a part of the screen into view for the flow's screenshot.
void show(Suite& s, const std::string& testid) {
  s.do_page("show " + testid, "(await el('" + testid + "')).scrollIntoView({ block: 'center' }); await frame();");
}

void open_settings(Suite& s) {
  s.do_page("open the settings", "await click('nav-settings'); await el('settings-view');");
}

// The model entry's result after a test, once it is no longer "testing".
constexpr const char kTest[] =
    "await click('model-test');"
    "const r = await waitFor('the result', () => { const e = $('model-test-result'); return e && e.dataset.state !== 'testing' && e; });"
    "return [r.dataset.state, r.textContent, r.getAttribute('role')];";

}  // namespace

VELMORA_PAGE_FLOWS(settings_first) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("models", [&] {
    plant(s, "image models", "st.imageGenModels = " + kImageModels.dump() + "; st.defaultImageGenModel = 'img-1';");
    open_settings(s);
    const std::string base = s.provider().base_url();
    s.expect_page("a new entry with the fake provider's address",
                  "await click('model-add'); const item = await el('model-item');"
                  "const focused = await waitFor('the focus', () => document.activeElement === $('model-alias', item));"
                  "await fill('model-alias', '测试模型', item); await fill('model-base-url', " + lit(base) + ", item);"
                  "await fill('model-name', 'm-1', item); await fill('model-api-key', 'sk-e2e', item);"
                  "await fill('model-input-price', '2.5', item); await fill('model-context-window', '8192.7', item);"
                  "const st = await until('the last field stored', async () => {"
                  "  const v = await call('get_settings'); return v.models[0] && v.models[0].contextWindowSize === 8192 && v; });"
                  "const m = st.models[0];"
                  "return [focused, $('model-api-key', item).type, $('model-title', item).textContent,"
                  "  [m.alias, m.apiBaseUrl, m.modelName, m.apiKey, m.inputPricePerMillion, m.outputPricePerMillion, m.provider],"
                  "  Object.keys(m).length];",
                  json{true, "password", "测试模型", {"测试模型", base, "m-1", "sk-e2e", 2.5, 0, nullptr}, 10});
    s.expect_page("typing alone stores nothing; leaving the field stores it",
                  "const f = $('model-output-price'); f.focus(); f.value = '10'; f.dispatchEvent(new Event('input', { bubbles: true }));"
                  "await sleep(300); const typed = (await call('get_settings')).models[0].outputPricePerMillion;"
                  "f.blur(); f.dispatchEvent(new Event('change', { bubbles: true }));"
                  "const left = await until('stored', async () => (await call('get_settings')).models[0].outputPricePerMillion === 10);"
                  "return [typed, !!left];",
                  json{0, true});
    s.h.add([&s](Harness::Next next) {
      s.provider().script({.status = 200, .steps = {testing::Step::write("{}")}});
      s.provider().script({.status = 401, .steps = {testing::Step::write("{\"error\":\"bad key\"}")}});
      next();
    });
    s.expect_page("the connection test shows success beside the entry", kTest, json{"ok", "连接成功: m-1", "status"});
    s.expect_page("a 401 shows the back end's text as an alert", kTest, json{"failed", "API Key 无效或已过期", "alert"});
    s.h.add([&s](Harness::Next next) {
      const auto requests = s.provider().requests();
      s.h.expect("the test sent the entry's key and model",
                 requests.size() == 2 && requests[0].header("Authorization") == "Bearer sk-e2e" &&
                     requests[0].body.find("\"model\":\"m-1\"") != std::string::npos,
                 requests.empty() ? "no request" : requests[0].body);
      next();
    });
    s.expect_page("the default is chosen; the image models are as planted",
                  "await click('model-default');"
                  "const chosen = await until('the default stored', async () => { const v = await call('get_settings');"
                  "  return v.defaultModelId !== '' && v; });" +
                      std::string(kStoredImages) +
                      "return [chosen.defaultModelId === chosen.models[0].modelId, $('model-default').checked, images];",
                  json{true, true, kPlantedImages});
  });

  s.flow("presets", [&] {
    plant(s, "a user preset",
          "st.customPresetModules = [{ moduleId: 'mine-1', title: '我的旁白', defaultContentTemplate: '旁白' }];");
    open_settings(s);
    s.expect_page("hide a built-in preset",
                  "const item = () => $$('preset-builtin-item').find((i) => i.dataset.presetId === 'preset-status-bar');"
                  "await click($('preset-hide', item()));"
                  "await until('stored', async () => (await call('get_settings')).hiddenPresetModuleIds.length === 1);"
                  "return [(await call('get_settings')).hiddenPresetModuleIds, !!$('preset-unhide', item())];",
                  json{{"preset-status-bar"}, true});
    s.expect_page("the creator no longer offers the hidden preset; it offers the user's",
                  "const card = JSON.parse(await call('create_card', { name: '预设卡' }));"
                  "location.hash = '#/create/' + card.cardId; await click('tab-modules');"
                  "await waitFor('the library', () => $$('preset-entry').length > 0);"
                  "const ids = $$('preset-entry').map((e) => e.dataset.presetId);"
                  "location.hash = '#/settings'; await el('preset-custom-list');"
                  "return ids;",
                  json{"preset-inner-voice", "preset-choices", "mine-1"});
    s.expect_page("delete a user preset after confirming",
                  "await click('preset-delete'); await click('dialog-confirm', await el('delete-preset-dialog'));"
                  "await el('preset-custom-empty');"
                  "const st = await call('get_settings'); return [st.customPresetModules, st.hiddenPresetModuleIds];",
                  json{json::array(), {"preset-status-bar"}});
    show(s, "preset-builtin-list");
  });

  s.flow("translate", [&] {
    s.h.add([&s](Harness::Next next) {
      s.provider().answer_with([](const testing::RecordedRequest& r) { return translated(r, kPrefix); });
      next();
    });
    open_settings(s);
    s.expect_page("a code with a full stop is refused before any call",
                  "await fill('translate-code', ' pt.BR '); await click('translate-start');"
                  "return [(await el('translate-refused')).textContent, await call('list_cached_languages')];",
                  json{"语言代码不能包含路径分隔符或点号", json::array()});
    s.expect_page("the translation runs batch by batch and lists the language",
                  std::string("await fill('translate-code', ' ") + kLang +
                      " ');"
                      // The fake answers at once: the progress may come and go between two polls.
                      "let progress = false; const seen = new MutationObserver(() => {"
                      "  const p = $('translate-progress'); if (p && /\\d+ \\/ \\d+$/.test(p.textContent)) progress = true; });"
                      "seen.observe(document.body, { subtree: true, childList: true, characterData: true });"
                      "await click('translate-start'); await el('translate-done'); seen.disconnect();"
                      "await waitFor('listed', () => $$('cached-language-item').length === 1);"
                      "return [progress, $$('cached-language-item').map((i) => i.dataset.lang), document.documentElement.lang];",
                  json{true, {kLang}, "zh-CN"});
    s.h.add([&s](Harness::Next next) {
      // Every batch but the last holds 40 texts, and the saved pack holds them all, prefixed.
      std::vector<std::size_t> sizes;
      for (const auto& r : s.provider().requests())
        if (const auto batch = translation_batch(r); batch.is_object()) sizes.push_back(batch.size());
      std::size_t sent = 0;
      bool forty = true;
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        sent += sizes[i];
        if (i + 1 < sizes.size() && sizes[i] != 40) forty = false;
      }
      const auto pack = json::parse(file_text(Suite::data_root() / "i18n" / (std::string(kLang) + ".json")), nullptr, false);
      bool prefixed = pack.is_object() && !pack.empty();
      for (const auto& [key, value] : pack.items())
        if (!value.is_string() || !value.get<std::string>().starts_with(kPrefix)) prefixed = false;
      s.h.expect("batches of 40, one after another, merged into one pack",
                 sizes.size() >= 2 && forty && pack.is_object() && pack.size() == sent && prefixed,
                 std::to_string(sizes.size()) + " batches, " + std::to_string(sent) + " texts, pack " +
                     std::to_string(pack.size()));
      next();
    });
    s.expect_page("applying it changes the labels and is stored",
                  std::string("const item = $$('cached-language-item').find((i) => i.dataset.lang === '") + kLang + "');"
                      "await click($('cached-language-use', item));"
                      "await waitFor('the new labels', () => $('nav-settings').textContent.startsWith('" + kPrefix + "'));"
                      "await until('stored', async () => (await call('get_settings')).language === '" + kLang + "');"
                      "return [$('nav-settings').textContent, document.documentElement.lang, $('language-select').value];",
                  json{std::string(kPrefix) + "设置", kLang, kLang});
    show(s, "cached-language-list");
  });
}

VELMORA_PAGE_FLOWS(settings_second) {
  auto previous = std::make_shared<std::string>();

  s.flow("kept", [&] {
    s.expect_page("the translated language is back after the restart, the card list in it",
                  "await el('card-list-view'); return [$('nav-settings').textContent, document.documentElement.lang, !!$('error-view')];",
                  json{std::string(kPrefix) + "设置", kLang, false});
    open_settings(s);
    s.expect_page("the model, its default and the image models came back",
                  "const item = await el('model-item');" + std::string(kStoredImages) +
                      "return [$('model-alias', item).value, $('model-name', item).value, $('model-default', item).checked,"
                      "  st.models.length, images];",
                  json{"测试模型", "m-1", true, 1, kPlantedImages});
  });

  s.flow("retranslate-fails", [&s, previous] {
    s.page("the pack as cached", std::string("return await call('get_cached_translation', { lang: '") + kLang + "' });",
           [previous](const json& v) { *previous = v.is_string() ? v.get<std::string>() : ""; });
    auto count = std::make_shared<std::atomic<int>>(0);
    s.h.add([&s, count](Harness::Next next) {
      s.provider().answer_with([count](const testing::RecordedRequest& r) {
        if (++*count == 2) return testing::ScriptedResponse{.status = 500, .steps = {testing::Step::write("down")}};
        return translated(r, "新:");
      });
      next();
    });
    // The stored address is the first run's provider; this run has its own.
    s.do_page("point the model at this run's provider",
              "await fill('model-base-url', " + lit(s.provider().base_url()) + ");"
              "await until('stored', async () => (await call('get_settings')).models[0].apiBaseUrl === " +
                  lit(s.provider().base_url()) + ");");
    s.page("a failed second batch shows the error",
           std::string("await fill('translate-code', '") + kLang + "'); await click('translate-start');"
               "const box = await el('translate-error');"
               "return [$('translate-error-text', box).textContent, !!$('translate-restore-error', box),"
               "  box.getAttribute('role'), await call('get_cached_translation', { lang: '" + kLang + "' }),"
               "  $('nav-settings').textContent];",
           [&s, previous](const json& v) {
             s.h.expect("the error is the back end's; the previous pack is back byte for byte",
                        v.is_array() && v[0] == "AI 服务暂时不可用 (500 Internal Server Error)" && v[1] == false &&
                            v[2] == "alert" && !previous->empty() && v[3] == *previous &&
                            v[4] == std::string(kPrefix) + "设置",
                        v.dump().substr(0, 300));
           });
    show(s, "translate-error");
  });

  s.flow("delete-language", [&] {
    s.expect_page("deleting the language in use brings back zh-CN",
                  "await click('cached-language-delete'); await click('dialog-confirm', await el('delete-language-dialog'));"
                  "await waitFor('zh-CN', () => $('nav-settings').textContent === '设置');"
                  "await until('stored', async () => (await call('get_settings')).language === 'zh-CN');"
                  "await el('cached-language-empty');"
                  "return [document.documentElement.lang, await call('list_cached_languages'), $('language-select').value];",
                  json{"zh-CN", json::array(), "zh-CN"});
    show(s, "language-select");
  });
}

}  // namespace velmora::e2e
