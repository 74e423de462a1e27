// A stop before the model sent anything (the provider holds its answer's head), with real keys
// and clicks: no error, the player's message back in the box, "已停止" for a moment. And where
// the focus goes: after Stop, after an edit box closes, after an intro page starts the game.
#include "page_steps.h"
#include "provider_replies.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

// Waits until the provider has seen `count` requests.
void requests_reach(Suite& s, std::size_t count) {
  s.h.wait_until("the request reached the provider", [&s, count] { return s.provider().request_count() == count; });
}

}  // namespace

VELMORA_PAGE_FLOWS(play_stop) {
  s.flow("setup", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  s.flow("stop-before-reply", [&s] {
    s.expect_page("a new card in play: the focus is in the message box", step("stop.openCard", {{"name", "停下"}}),
                  "chat-input");
    ScriptedResponse held = reply("never shown");
    held.head_gate = "head";
    script(s, held);
    real_type(s.h, "typing a message", "hello there", 20);
    real_key(s.h, "Enter sends it", "Return");
    requests_reach(s, 1);
    s.expect_page("the message is pending, Stop is enabled", step("stop.pending"), json{true, true});
    real_click_at(s, "a real click on Stop", step("common.centreOfId", {{"id", "stop"}}));
    s.expect_page("no error; the message back in the box, which has the focus; 已停止 said; nothing stored",
                  step("stop.afterStop"), json{"hello there", "已停止", "chat-input", false, 0, 0});
    s.h.screenshot("play_stop-stopped");
    release(s, "head");
    s.expect_page("已停止 goes after a few seconds", step("stop.statusCleared"), "");
  });

  s.flow("edit-focus", [&s] {
    script(s, reply("A reply to edit."));
    real_key(s.h, "Enter sends the restored message", "Return");
    s.expect_page("the turn is stored; the focus stays in the message box", step("stop.shown", {{"count", 2}}),
                  "chat-input");
    real_click_at(s, "a real click on the reply's 编辑",
                  step("common.centreOfId", {{"id", "message-edit"}, {"index", 1}}));
    s.expect_page("编辑 puts the focus in its edit box", step("stop.focus"), json{"edit-input", true});
    s.h.screenshot("play_stop-editing");
    real_key(s.h, "Escape closes the edit box", "Escape");
    s.expect_page("the focus is back in the message box", step("stop.focus"), json{"chat-input", false});
    real_click_at(s, "编辑 again", step("common.centreOfId", {{"id", "message-edit"}, {"index", 1}}));
    s.expect_page("its edit box has the focus again", step("stop.focus"), json{"edit-input", true});
    real_type(s.h, "typing into the edit box", " More.", 20);
    real_click_at(s, "a real click on 保存", step("common.centreOfId", {{"id", "edit-save"}}));
    s.expect_page("saved, the edit box closes and the focus is in the message box", step("stop.editClosed"),
                  json{"chat-input", false});
  });

  s.flow("intro-focus", [&s] {
    script(s, reply("Welcome."));
    s.expect_page("a card with an intro page; a new game shows it", step("stop.introCard", {{"name", "序幕"}}), true);
    s.expect_page("its script starts the game: the focus is in the message box", step("stop.introStarts"),
                  "chat-input");
  });
}

}  // namespace velmora::e2e
