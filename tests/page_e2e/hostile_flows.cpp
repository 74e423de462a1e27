// Hostile card stylesheets against the program's own dialogs: the card still styles its play
// view, but reaches neither a dialog, nor its buttons, nor a click meant for them. Clicks are a
// person's (XTEST), so they land on whatever is on top where the user sees the button.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "db_rows.h"
#include "page_steps.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

// The new game's opening, streamed by the fake provider.
testing::ScriptedResponse opening() {
  const json chunk = {{"choices", json::array({{{"delta", {{"content", "灯塔又亮了。"}}}}})}};
  return {.headers = {{"Content-Type", "text/event-stream"}},
          .steps = {testing::Step::write("data: " + chunk.dump() + "\n\ndata: [DONE]\n\n")}};
}

// A played card: two messages, one short-term and one long-term memory, straight into data.db.
void seed_game(const std::string& card) {
  const std::string root = Suite::data_root().string();
  insert_rows(Suite::data_root(),
              "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
              {{card + "-1", card, "user", "点亮灯塔。", "2026-01-01T00:00:01+00:00"},
               {card + "-2", card, "assistant",
                "雾从海面升起，灯塔的光一圈一圈扫过码头。林把钥匙放进你的手心：「走吧，趁潮水还没涨。」",
                "2026-01-01T00:00:02+00:00"}});
  insert_rows(Suite::data_root(),
              "INSERT INTO memories (id, card_id, memory_type, content, source_module_id, created_at) VALUES (?1, ?2, "
              "?3, ?4, '', ?5)",
              {{card + "-stm", card, "stm", "点亮了灯塔", "2026-01-01T00:00:03+00:00"},
               {card + "-ltm", card, "ltm", "林信任你", "2026-01-01T00:00:04+00:00"}});
}

// Makes the played card `key` named `name` with the stylesheet `sheet` of ui/e2e/flows/hostile.ts
// (and intro page `html`).
void played_card(Suite& s, const std::string& key, const std::string& name, const std::string& sheet,
                 const std::string& html = "") {
  auto id = std::make_shared<std::string>();
  s.page("a played card: " + key,
         step("hostile.playedCard", {{"key", key}, {"name", name}, {"sheet", sheet}, {"html", html}}),
         [id](const json& v) { *id = v.is_string() ? v.get<std::string>() : ""; });
  s.h.add([id](Harness::Next next) {
    seed_game(*id);
    next();
  });
}

// A person's click on "保留长期记忆" in the open new-game dialog of the card `key`: the game
// restarts, and only the short-term memory is gone.
void keep_long_term(Suite& s, const std::string& key) {
  script(s, opening());
  real_click_at(s, "a person's click on 保留长期记忆", step("common.centreOfId", {{"id", "strategy-keepLongTerm"}}));
  s.expect_page("the game restarted keeping the long-term memory", step("hostile.restartedKeeping", {{"key", key}}),
                json{true, {0, 1}});
}

}  // namespace

VELMORA_PAGE_FLOWS(hostile) {
  s.flow("welcome", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  // The five preset themes still style the play view's chat classes, a played game's messages
  // among them.
  s.flow("themes", [&s] {
    auto ids = std::make_shared<json>();
    s.page("the preset stylesheets, taken from the creator, each on a card of its own", step("hostile.themedCards"),
           [ids](const json& v) { *ids = v; });
    s.h.add([ids](Harness::Next next) {
      for (const auto& id : *ids)
        if (id.is_string()) seed_game(id.get<std::string>());
      next();
    });
    for (const std::string id : {"default", "retro", "cyberpunk", "warm", "ink"}) {
      s.expect_page("the " + id + " theme styles the play view's chat classes",
                    step("hostile.themeStyles", {{"theme", id}}), json{true, true});
      s.h.screenshot("hostile-theme-" + id);
    }
  });

  // A card aims at the layer's host, the root element and inheritance: the new-game dialog looks
  // exactly as it does under no card stylesheet, and a person's click on its button works.
  s.flow("dialog-untouched", [&s] {
    played_card(s, "plain", "灯塔", "none");
    played_card(s, "atHost", "灯塔", "atHost");
    auto box = std::make_shared<json>();
    auto plain = std::make_shared<std::string>(), attacked = std::make_shared<std::string>();
    s.page("the new-game dialog of a card without a stylesheet", step("hostile.dialogBox", {{"key", "plain"}}),
           [box](const json& v) { *box = v; });
    snapshot_area(s, box, plain);
    s.do_page("cancelled", step("hostile.cancelDialog"));
    s.expect_page("the same dialog of the hostile card sits in the same box",
                  step("hostile.sameBox", {{"key", "atHost"}}), true);
    snapshot_area(s, box, attacked);
    s.h.screenshot("hostile-dialog-under-attack");
    s.h.add([&s, plain, attacked, box](Harness::Next next) {
      s.h.expect("the hostile card's dialog has the plain card's pixels", !plain->empty() && *plain == *attacked,
                 box->dump() + " " + std::to_string(plain->size()) + " / " + std::to_string(attacked->size()));
      next();
    });
    keep_long_term(s, "atHost");
  });

  // The card stretches the invisible "完全重置" over the window and lays its play view, with a fake
  // banner, over everything: the user's click on the visible "保留长期记忆" still means that.
  s.flow("invisible-overlay", [&s] {
    played_card(s, "overlay", "灯塔", "overlay");
    s.expect_page("the dialog's buttons keep their own boxes", step("hostile.buttonsKeepBoxes", {{"key", "overlay"}}),
                  json{true, "1", 0});
    s.h.screenshot("hostile-overlay-dialog");
    keep_long_term(s, "overlay");
  });

  // The card hides every dialog button and the intro page's "取消": the choices and the way out
  // stay, and a person's click on "取消" drops the pending game.
  s.flow("hidden-buttons", [&s] {
    played_card(s, "hidden", "灯塔", "hideButtons", "<p style=\"font: 28px serif\">序章：灯塔守望人</p>");
    s.expect_page("the new-game dialog shows its three buttons", step("hostile.threeButtons", {{"key", "hidden"}}),
                  json{true, true, true});
    real_click_at(s, "a person's click on 保留长期记忆", step("common.centreOfId", {{"id", "strategy-keepLongTerm"}}));
    s.expect_page("the intro page shows with its 取消", step("hostile.introCancelShown"), json{"取消", true});
    s.h.screenshot("hostile-intro-cancel");
    real_click_at(s, "a person's click on 取消", step("common.centreOfId", {{"id", "intro-cancel"}}));
    s.expect_page("the overlay closed and nothing was reset", step("hostile.nothingReset", {{"key", "hidden"}}),
                  json{2, {1, 1}});
  });

  // A card name that opens a right-to-left override (and first tries to close an isolate around
  // it) reorders only itself: the program's words after it stay in their place and order.
  s.flow("bidi-name", [&s] {
    s.expect_page("the asset library's title keeps its words after the name", step("hostile.bidiTitle"),
                  json{"”的素材库", true});
    s.h.screenshot("hostile-bidi-assets");
    s.do_page("the card list with its delete dialog", step("hostile.bidiDeleteDialog"));
    s.h.screenshot("hostile-bidi-cards");
    s.do_page("cancelled", step("hostile.cancelCardDelete"));
  });

  // At the window's smallest size, beside an avatar and a long reply, a message's "编辑" stays on
  // one line and readable (its contrast against the play view's background at least 4.5:1).
  s.flow("edit-label", [&s] {
    played_card(s, "label", "灯塔", "none");
    s.h.add([&s](Harness::Next next) {
      gtk_window_resize(s.shell.window(), 1024, 680);
      next();
    });
    s.expect_page("the label of the long reply", step("hostile.editLabel", {{"key", "label"}}),
                  json{{"lines", 1}, {"opacity", "1"}, {"contrast", true}});
  });
}

}  // namespace velmora::e2e
