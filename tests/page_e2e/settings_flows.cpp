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

// The stored image models and their default as JSON text in the back end's key order.
const std::string kPlantedImages = "[" + kImageModels.dump() + ",\"img-1\"]";

// Brings a part of the screen into view for the flow's screenshot.
void show(Suite& s, const std::string& testid) { s.do_page("show " + testid, step("settings.show", {{"id", testid}})); }

void open_settings(Suite& s) { s.do_page("open the settings", step("settings.open")); }

}  // namespace

// Runs in the first process over the kept state folder, and everything it stores is what
// settings_second expects after the restart.
VELMORA_PAGE_FLOWS(settings_first) {
  s.flow("welcome", [&] { dismiss_welcome(s); });

  s.flow("models", [&] {
    // The image models are planted before the page loads, so the check in chooseDefault, which
    // compares against kPlantedImages, shows that the page's own model writes kept them unchanged.
    plant(s, "image models", {{"imageGenModels", kImageModels}, {"defaultImageGenModel", "img-1"}});
    open_settings(s);
    const std::string base = s.provider().base_url();
    s.expect_page("a new entry with the fake provider's address", step("settings.addModel", {{"baseUrl", base}}),
                  json{true, "password", "测试模型", {"测试模型", base, "m-1", "sk-e2e", 2.5, 0, nullptr}, 10});
    s.expect_page("typing alone stores nothing; leaving the field stores it", step("settings.outputPriceOnLeave"),
                  json{0, true});
    // These scripts are queued in order: the first connection test gets 200 with "{}", and the
    // second gets 401 with an error body.
    s.h.add([&s](Harness::Next next) {
      s.provider().script({.status = 200, .steps = {testing::Step::write("{}")}});
      s.provider().script({.status = 401, .steps = {testing::Step::write("{\"error\":\"bad key\"}")}});
      next();
    });
    s.expect_page("the connection test shows success beside the entry", step("settings.testConnection"),
                  json{"ok", "连接成功: m-1", "status"});
    s.expect_page("a 401 shows the back end's text as an alert", step("settings.testConnection"),
                  json{"failed", "API Key 无效或已过期", "alert"});
    // This read must be a queued step: during assembly the provider has seen no requests yet.
    // Exactly two requests are expected, one per connection test, and only the first one's header
    // and body are checked.
    s.h.add([&s](Harness::Next next) {
      const auto requests = s.provider().requests();
      s.h.expect("the test sent the entry's key and model",
                 requests.size() == 2 && requests[0].header("Authorization") == "Bearer sk-e2e" &&
                     requests[0].body.find("\"model\":\"m-1\"") != std::string::npos,
                 requests.empty() ? "no request" : requests[0].body);
      next();
    });
    // kPlantedImages is an ordered_json dump, so the comparison also needs the back end's key
    // order, not only the same values.
    s.expect_page("the default is chosen; the image models are as planted", step("settings.chooseDefault"),
                  json{true, true, kPlantedImages});
  });

  s.flow("presets", [&] {
    // The user preset mine-1 is planted before the settings open, so the creator lists it beside
    // the built-in presets that are not hidden.
    plant(s, "a user preset",
          {{"customPresetModules",
            {{{"moduleId", "mine-1"}, {"title", "我的旁白"}, {"defaultContentTemplate", "旁白"}}}}});
    open_settings(s);
    s.expect_page("hide a built-in preset", step("settings.hidePreset"), json{{"preset-status-bar"}, true});
    s.expect_page("the creator no longer offers the hidden preset; it offers the user's",
                  step("settings.creatorPresets"), json{"preset-inner-voice", "preset-choices", "mine-1"});
    s.expect_page("delete a user preset after confirming", step("settings.deletePreset"),
                  json{json::array(), {"preset-status-bar"}});
    show(s, "preset-builtin-list");
  });

  s.flow("translate", [&] {
    s.h.add([&s](Harness::Next next) {
      // From here on, every request is answered by echoing its own batch with kPrefix before each
      // string. Requests without a batch get a 400.
      s.provider().answer_with([](const testing::RecordedRequest& r) { return translated(r, kPrefix); });
      next();
    });
    open_settings(s);
    s.expect_page("a code with a full stop is refused before any call", step("settings.refuseCode"),
                  json{"语言代码不能包含路径分隔符或点号", json::array()});
    s.expect_page("the translation runs batch by batch and lists the language",
                  step("settings.translate", {{"code", kLang}}), json{true, {kLang}, "zh-CN"});
    s.h.add([&s](Harness::Next next) {
      // Every batch but the last holds 40 texts, and the saved pack holds them all, prefixed.
      std::vector<std::size_t> sizes;
      // translation_batch returns null for a request that carries no batch object, so such
      // requests add nothing to the sizes.
      for (const auto& r : s.provider().requests())
        if (const auto batch = translation_batch(r); batch.is_object()) sizes.push_back(batch.size());
      std::size_t sent = 0;
      bool forty = true;
      // For sizes {40, 40, 15}, sent becomes 95, and forty stays true because only i = 0 and 1 are
      // checked; the last batch may be smaller.
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        sent += sizes[i];
        if (i + 1 < sizes.size() && sizes[i] != 40) forty = false;
      }
      // The pack is parsed without exceptions, so unparsable text gives a discarded value. That
      // value fails is_object and the check, instead of throwing out of the step.
      const auto pack =
          json::parse(file_text(Suite::data_root() / "i18n" / (std::string(kLang) + ".json")), nullptr, false);
      // This starts false for an empty pack, so an empty object cannot pass the loop below by
      // having nothing to check.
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
                  step("settings.applyLanguage", {{"code", kLang}, {"prefix", kPrefix}}),
                  json{std::string(kPrefix) + "设置", kLang, kLang});
    show(s, "cached-language-list");
  });
}

// Runs in a new process over the same state folder. previous is shared because the checks that
// read it run after this function has returned.
VELMORA_PAGE_FLOWS(settings_second) {
  auto previous = std::make_shared<std::string>();

  s.flow("kept", [&] {
    // Nothing is planted in this run, so every expected value here comes from the state stored by
    // settings_first.
    s.expect_page("the translated language is back after the restart, the card list in it",
                  step("settings.languageKept"), json{std::string(kPrefix) + "设置", kLang, false});
    open_settings(s);
    s.expect_page("the model, its default and the image models came back", step("settings.modelKept"),
                  json{"测试模型", "m-1", true, 1, kPlantedImages});
  });

  s.flow("retranslate-fails", [&s, previous] {
    s.page("the pack as cached", step("settings.cachedPack", {{"code", kLang}}),
           [previous](const json& v) { *previous = v.is_string() ? v.get<std::string>() : ""; });
    // Counts the requests answered. Only the second one gets a 500; the first and any later ones
    // are echoed with a different prefix from the first run's.
    auto count = std::make_shared<std::atomic<int>>(0);
    s.h.add([&s, count](Harness::Next next) {
      s.provider().answer_with([count](const testing::RecordedRequest& r) {
        // Example: batch 1 succeeds, batch 2 gets the 500, and the translation is then expected to
        // stop with the error.
        if (++*count == 2) return testing::ScriptedResponse{.status = 500, .steps = {testing::Step::write("down")}};
        return translated(r, "新:");
      });
      next();
    });
    // The stored address is the first run's provider; this run has its own.
    s.do_page("point the model at this run's provider",
              step("settings.setBaseUrl", {{"url", s.provider().base_url()}}));
    s.page("a failed second batch shows the error", step("settings.retranslateFails", {{"code", kLang}}),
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
    // Deleting the language in use falls back to zh-CN and empties the cached list.
    s.expect_page("deleting the language in use brings back zh-CN", step("settings.deleteLanguage"),
                  json{"zh-CN", json::array(), "zh-CN"});
    show(s, "language-select");
  });
}

}  // namespace velmora::e2e
