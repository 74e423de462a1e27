// The screens at the window's smallest size (1024×680), with long Chinese and English texts and in
// their empty and error states, first in Chinese, then in English: nothing may reach past the
// window's right edge. Each flow's screenshot shows one screen.
#include <memory>

#include "db_rows.h"
#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// The long names have no spaces, so the screens must wrap or cut them by other means; every
// screen() flow opens the card named kLongZh.
const std::string kLongZh = "雾港夜话：在灯塔熄灭之前，沿着潮湿的码头一路寻找那封被海风吹散的旧信与钥匙的漫长故事";
const std::string kLongEn =
    "The Extraordinarily Long Chronicle of the Lighthouse Keeper Who Lost Every Key to the Harbour";
const std::string kUnbroken = "https://example.com/a/very/long/address/without/any/space/" + std::string(120, 'x');

// The reply each fits step must give: true with an empty list.
const json kFits = json::array({true, json::array()});

// One flow: the screen `screen` (ui/e2e/flows/layout.ts) fits the window.
void screen(Suite& s, const std::string& flow, const std::string& screen) {
  // `flow` and `screen` are captured by value because the body runs after screen() has returned;
  // `s` outlives the run.
  s.flow(flow, [&s, flow, screen] {
    s.expect_page(flow + " fits the window", step("layout.fits", {{"screen", screen}, {"card", kLongZh}}), kFits);
  });
}

// The screens of one language.
void screens(Suite& s, const std::string& lang) {
  // Each flow name carries the language, so the Chinese and English passes stay apart.
  s.flow(lang + "-cards", [&s] {
    s.expect_page("the card list with the long card selected fits", step("layout.cardListFits", {{"card", kLongZh}}),
                  kFits);
  });
  screen(s, lang + "-play", "play");
  s.flow(lang + "-play-end", [&s] {
    s.expect_page("the log shows its end", step("layout.logAtEnd"), json{true, true});
  });
  screen(s, lang + "-play-error", "play-error");
  screen(s, lang + "-creator", "creator");
  screen(s, lang + "-assets-empty", "assets-empty");
  screen(s, lang + "-settings", "settings");
}

}  // namespace

VELMORA_PAGE_FLOWS(layout) {
  // The seed flow's page step fills this at run time and later steps read it; the shared pointer
  // keeps it alive after this body has returned.
  auto card = std::make_shared<std::string>();
  s.flow("narrow-window", [&s] { narrow_window(s); });
  // Runs before the seed flow, while the list has no cards.
  screen(s, "cards-empty", "cards-empty");

  s.flow("seed", [&s, card] {
    s.page("three cards with long names", step("layout.seedCards", {{"names", {kLongZh, kLongEn, kUnbroken}}}),
           [&s, card](const json& v) {
             *card = v.is_string() ? v.get<std::string>() : "";
             s.h.expect("seed: the long card exists", !card->empty(), v.dump());
           });
    s.h.add([card](Harness::Next next) {
      // Four messages, one second apart so their order is fixed, with two and four copies of the
      // Chinese name, the English name twice, and the unbroken address.
      std::vector<std::vector<std::string>> rows = {
          {"m1", *card, "user", kLongZh + kLongZh, "2026-01-01T00:00:01+00:00"},
          {"m2", *card, "assistant", kLongZh + kLongZh + kLongZh + kLongZh, "2026-01-01T00:00:02+00:00"},
          {"m3", *card, "user", kLongEn + " " + kLongEn, "2026-01-01T00:00:03+00:00"},
          {"m4", *card, "assistant", kUnbroken, "2026-01-01T00:00:04+00:00"},
      };
      insert_rows(
          Suite::data_root(),
          "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
          rows);
      next();
    });
  });

  // Runs before the model flow, so play has no model yet.
  screen(s, "zh-play-no-model", "play-no-model");

  s.flow("model", [&s] {
    plant(s, "a model with long names",
          {{"models",
            {{{"modelId", "m"},
              {"alias", kLongZh},
              {"apiKey", "sk-test"},
              {"apiBaseUrl", kUnbroken},
              {"modelName", kLongEn},
              {"inputPricePerMillion", 0},
              {"outputPricePerMillion", 0},
              {"contextWindowSize", 0},
              {"enableAdvancedTokenStats", false},
              {"provider", nullptr}}}}});
  });
  screens(s, "zh");

  // plant() reloads the page, so the step below sees the new language.
  s.flow("english", [&s] {
    plant(s, "the English interface", {{"language", "en-US"}});
    s.expect_page("the page speaks English", step("layout.language"), "en-US");
  });
  screens(s, "en");
}

}  // namespace velmora::e2e
