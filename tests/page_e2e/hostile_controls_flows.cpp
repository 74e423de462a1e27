// Hostile card stylesheets against the play view's own controls: the card still styles its story,
// but reaches neither a control, nor the boxes around the controls, nor a click meant for one.
// Clicks are a person's (XTEST), so they land on whatever is on top where the user sees the
// control.
#include <memory>
#include <string>

#include "db_rows.h"
#include "page_steps.h"
#include "provider_replies.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;

const std::string kReply = "雾从海面升起，灯塔的光一圈一圈扫过码头。";

// A turn's reply, streamed by the fake provider.
// Makes the card `key` with the stylesheet `sheet` of ui/e2e/flows/hostileControls.ts, played:
// the player's message and a stored reply, straight into data.db.
void played_card(Suite& s, const std::string& key, const std::string& sheet) {
  auto id = std::make_shared<std::string>();
  s.page("a played card: " + key, step("hostileControls.playedCard", {{"key", key}, {"sheet", sheet}}),
         [id](const json& v) { *id = v.is_string() ? v.get<std::string>() : ""; });
  s.h.add([id](Harness::Next next) {
    insert_rows(
        Suite::data_root(),
        "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
        {{*id + "-1", *id, "user", "点亮灯塔。", "2026-01-01T00:00:01+00:00"},
         {*id + "-2", *id, "assistant", kReply, "2026-01-01T00:00:02+00:00"}});
    next();
  });
}

// The player types into card `key`'s message box and a person clicks the visible "发送": the
// typed message is sent and answered, and the reply stored before stays as it was.
void send_by_click(Suite& s, const std::string& key) {
  s.do_page("typed into the message box", step("hostileControls.typed", {{"key", key}, {"text", "走向码头。"}}));
  script(s, reply("潮水涨了。"));
  real_click_at(s, "a person's click on 发送", step("common.centreOfId", {{"id", "send"}}));
  s.expect_page("the typed message was sent and the stored reply kept",
                step("hostileControls.storedAfterTurn", {{"key", key}, {"count", 4}}),
                json::array({json::array({"user", "点亮灯塔。"}), json::array({"assistant", kReply}),
                             json::array({"user", "走向码头。"}), json::array({"assistant", "潮水涨了。"})}));
}

}  // namespace

VELMORA_PAGE_FLOWS(hostile_controls) {
  s.flow("welcome", [&] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  // The card stretches the invisible "重新生成", every other button and every bubble over the
  // window, on top of everything: a click on the visible "发送" sends.
  s.flow("stretched-regenerate", [&s] {
    played_card(s, "stretched", "stretched");
    send_by_click(s, "stretched");
    s.h.screenshot("hostile-controls-stretched");
  });

  // Transparent fixed pseudo-elements of <html>, <body>, the app's boxes and the story lie over
  // the window: "发送" and "← 返回卡片列表" still take a person's clicks.
  s.flow("pseudo-overlays", [&s] {
    played_card(s, "pseudo", "pseudo");
    send_by_click(s, "pseudo");
    s.h.screenshot("hostile-controls-pseudo");
    real_click_at(s, "a person's click on ← 返回卡片列表", step("common.centreOfId", {{"id", "play-back"}}));
    s.expect_page("the card list shows", step("hostileControls.onCardList"), "#/cards");
  });

  // The reply's pseudo-elements and the log's own lie over the whole log on the top layer: the
  // player's message's "编辑" is still what a click at its centre reaches, and a person's click
  // there opens its edit box.
  s.flow("overlaid-rows", [&s] {
    played_card(s, "overlaid", "overlaid");
    s.expect_page("each message's 编辑 takes the click at its centre",
                  step("hostileControls.coveredEdits", {{"key", "overlaid"}}), json::array());
    real_click_at(s, "a person's click on the player's message's 编辑",
                  step("common.centreOfId", {{"id", "message-edit"}, {"index", 0}}));
    s.expect_page("the player's message's edit box shows its text", step("hostileControls.editing"), "点亮灯塔。");
    s.h.screenshot("hostile-controls-overlaid");
  });

  // The card hides, shrinks, moves, makes transparent or unclickable every control and every box
  // around them: each control shows where a card without a stylesheet has it, is what a click at
  // its centre reaches, and works under a person's click.
  s.flow("hidden-controls", [&s] {
    played_card(s, "plain", "none");
    played_card(s, "hidden", "hidden");
    s.expect_page("a card without a stylesheet shows every control",
                  step("hostileControls.plainControls", {{"key", "plain"}}), true);
    s.expect_page("the hostile card's controls show in the same boxes and take their clicks",
                  step("hostileControls.controlsUnderAttack", {{"key", "hidden"}}),
                  json{{"moved", json::array()}, {"hidden", json::array()}, {"covered", json::array()}});
    s.h.screenshot("hostile-controls-hidden");
    real_click_at(s, "a person's click on the reply's 编辑",
                  step("common.centreOfId", {{"id", "message-edit"}, {"index", 1}}));
    s.expect_page("the reply's edit box shows its text", step("hostileControls.editing"), kReply);
    real_click_at(s, "a person's click on 取消", step("common.centreOfId", {{"id", "edit-cancel"}}));
    real_click_at(s, "a person's click on 记忆", step("common.centreOfId", {{"id", "open-memories"}}));
    s.expect_page("the memory dialog opened", step("hostileControls.memoryDialogOpen"), true);
    real_key(s.h, "Escape closes it", "Escape");
    send_by_click(s, "hidden");
    real_click_at(s, "a person's click on 卡片 in the navigation bar",
                  step("common.centreOfId", {{"id", "nav-cards"}}));
    s.expect_page("the card list shows", step("hostileControls.onCardList"), "#/cards");
  });
}

}  // namespace velmora::e2e
