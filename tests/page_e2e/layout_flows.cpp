// The screens at the window's smallest size (1024×680), with long Chinese and English texts and in
// their empty and error states, first in Chinese, then in English: nothing may reach past the
// window's right edge. Each flow's screenshot shows one screen.
#include <gtk/gtk.h>

#include <memory>

#include "db_rows.h"
#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

const std::string kLongZh = "雾港夜话：在灯塔熄灭之前，沿着潮湿的码头一路寻找那封被海风吹散的旧信与钥匙的漫长故事";
const std::string kLongEn = "The Extraordinarily Long Chronicle of the Lighthouse Keeper Who Lost Every Key to the Harbour";
const std::string kUnbroken = "https://example.com/a/very/long/address/without/any/space/" + std::string(120, 'x');

// Page helpers: the elements that reach past the window's right edge (by test id, class or tag);
// a route shown and checked; the id of the card with the long Chinese name.
const std::string kLayout = R"JS(
function sticksOut() {
  const w = document.documentElement.clientWidth;
  const out = [...document.querySelectorAll("body *")].filter((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.right > w + 1;
  });
  return [document.documentElement.scrollWidth <= w, out.slice(0, 5).map((e) => e.dataset.testid || String(e.className) || e.tagName)];
}
async function show(hash, ready) {
  location.hash = hash;
  await waitFor(hash, ready);
  await sleep(200);
  return sticksOut();
}
const longCard = async () => (await call("list_cards")).find((c) => c.cardName === )JS" +
                            json(kLongZh).dump() + ")?.cardId;\n";

const json kFits = json::array({true, json::array()});

// One flow: the screen at `hash` (a body over `id`, the long card's id), once `ready` holds.
void screen(Suite& s, const std::string& flow, const std::string& hash, const std::string& ready) {
  s.flow(flow, [&s, flow, hash, ready] {
    s.expect_page(flow + " fits the window",
                  kLayout + "const id = await longCard(); return await show(" + hash + ", () => " + ready + ");", kFits);
  });
}

// The screens of one language.
void screens(Suite& s, const std::string& lang) {
  s.flow(lang + "-cards", [&s] {
    s.expect_page("the card list with the long card selected fits",
                  kLayout + "const id = await longCard(); await show('#/cards', () => $$('card-item').length === 3);"
                            "await click($$('card-item').find((i) => i.dataset.cardId === id));"
                            "await waitFor('its details', () => $('card-details')?.dataset.cardId === id);"
                            "return sticksOut();",
                  kFits);
  });
  screen(s, lang + "-play", "'#/play/' + id", "$$('chat-message').length === 4 && $('chat-input')");
  s.flow(lang + "-play-end", [&s] {
    s.expect_page("the log shows its end",
                  "const l = await el('chat-log'); await sleep(300); const last = $$('chat-message').at(-1).getBoundingClientRect();"
                  "return [l.scrollHeight - l.scrollTop - l.clientHeight <= 1, last.bottom <= l.getBoundingClientRect().bottom + 1];",
                  json{true, true});
  });
  screen(s, lang + "-play-error", "'#/play/no-such-card'", "$('play-load-error')");
  screen(s, lang + "-creator", "'#/create/' + id", "$('creator-view')");
  screen(s, lang + "-assets-empty", "'#/assets/' + id", "$('asset-empty')");
  screen(s, lang + "-settings", "'#/settings'", "$('settings-view') && $$('model-item').length === 1");
}

}  // namespace

VELMORA_PAGE_FLOWS(layout) {
  auto card = std::make_shared<std::string>();
  s.flow("narrow-window", [&s] {
    dismiss_welcome(s);
    s.h.add([&s](Harness::Next next) {
      gtk_window_resize(s.shell.window(), 1024, 680);
      next();
    });
    s.expect_page("the window is 1024 wide", "await waitFor('the resize', () => innerWidth === 1024); return innerWidth;", 1024);
  });
  screen(s, "cards-empty", "'#/cards'", "$('card-list-empty')");

  s.flow("seed", [&s, card] {
    s.page("three cards with long names",
           "for (const name of [" + json(kLongZh).dump() + ", " + json(kLongEn).dump() + ", " + json(kUnbroken).dump() +
               "]) await call('create_card', { name });"
               "return (await call('list_cards')).find((c) => c.cardName === " + json(kLongZh).dump() + ").cardId;",
           [&s, card](const json& v) {
             *card = v.is_string() ? v.get<std::string>() : "";
             s.h.expect("seed: the long card exists", !card->empty(), v.dump());
           });
    s.h.add([card](Harness::Next next) {
      std::vector<std::vector<std::string>> rows = {
          {"m1", *card, "user", kLongZh + kLongZh, "2026-01-01T00:00:01+00:00"},
          {"m2", *card, "assistant", kLongZh + kLongZh + kLongZh + kLongZh, "2026-01-01T00:00:02+00:00"},
          {"m3", *card, "user", kLongEn + " " + kLongEn, "2026-01-01T00:00:03+00:00"},
          {"m4", *card, "assistant", kUnbroken, "2026-01-01T00:00:04+00:00"},
      };
      insert_rows(Suite::data_root(),
                  "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)", rows);
      next();
    });
  });

  screen(s, "zh-play-no-model", "'#/play/' + id", "$$('chat-message').length === 4 && $('no-model')");

  s.flow("model", [&s] {
    plant(s, "a model with long names",
          "st.models = [{ modelId: 'm', alias: " + json(kLongZh).dump() + ", apiKey: 'sk-test', apiBaseUrl: " +
              json(kUnbroken).dump() + ", modelName: " + json(kLongEn).dump() +
              ", inputPricePerMillion: 0, outputPricePerMillion: 0, contextWindowSize: 0, enableAdvancedTokenStats: false,"
              " provider: null }];");
  });
  screens(s, "zh");

  s.flow("english", [&s] {
    plant(s, "the English interface", "st.language = 'en-US';");
    s.expect_page("the page speaks English", "return document.documentElement.lang;", "en-US");
  });
  screens(s, "en");
}

}  // namespace velmora::e2e
