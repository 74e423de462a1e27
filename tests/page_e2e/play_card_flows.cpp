// A turn belongs to its card, in the real window against the fake provider: leaving play while a
// reply streams and coming back, deleting a card whose turn runs, a connection that breaks off,
// the message box kept per card and focused on entry, an empty reply and the program's opening
// request, the new-game dialog's wording and first focus (real keys), the way from a model error
// to the settings, and the hints under failures the page recognises, in both languages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "page_steps.h"
#include "provider_replies.h"
#include "support/loopback.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

// "http://127.0.0.1:{port}" where nothing listens: the port was bound once and let go.
std::string refusing_address() { return "http://127.0.0.1:" + std::to_string(testing::refusing_port()); }

}  // namespace

VELMORA_PAGE_FLOWS(play_card) {
  s.flow("setup", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });

  s.flow("focus-and-draft", [&s] {
    // The flows below share one window and one fake provider, and "setup" is registered ahead of
    // them. Each later flow therefore relies on the welcome notice being dismissed and on the fake
    // model already being planted.
    s.expect_page("entering play puts the focus in the message box", step("playCard.focusOnEntry"), true);
    // The keys go in as real key events with no click first, so the focus the page reported on
    // entry has to be real focus for the text to land.
    real_type(s.h, "typing without clicking first", "go north", 10);
    s.expect_page("the keys landed in the message box", step("playCard.typed", {{"text", "go north"}}), true);
    // The three values are the box after the settings and back, another card's box (empty), and
    // this card's box again. Together they show that the draft belongs to its card.
    s.expect_page("the text is still there after the settings and back, and on another card's return",
                  step("playCard.draftKept"), json{"go north", "", "go north"});
  });

  s.flow("turn-across-views", [&s] {
    // The reply holds at gate "more" after its first delta. The second delta and the [DONE] that
    // stream() appends wait behind gate "end", so the turn cannot finish by itself while the
    // player moves between views.
    script(s, stream({Step::write(sse("雨夜，")), Step::gate("more"), Step::write(sse("港口。")), Step::gate("end")}));
    s.expect_page("a reply streams; the player leaves for the card list and comes back",
                  step("playCard.leaveWhileStreaming"), json{"出发", true, false, true, true});
    release(s, "more");
    s.expect_page("the live reply goes on in the view it came back to", step("playCard.liveGoesOn"), true);
    s.h.screenshot("play_card-back-while-streaming");
    // Stop is clicked while the provider still waits at "end", so the turn ends by stopping, after
    // both deltas were written.
    real_click_at(s, "Stop, with a real click", step("common.centreOfId", {{"id", "stop"}}));
    // The two lists hold the same texts and differ only by the 你 and AI prefixes. The view and the
    // stored history must agree on the whole reply.
    s.expect_page("the end of the turn shows the stored reply", step("playCard.turnEndShown"),
                  json{json::array({json::array({"user", "你出发"}), json::array({"assistant", "AI雨夜，港口。"})}),
                       json::array({json::array({"user", "出发"}), json::array({"assistant", "雨夜，港口。"})})});
    // Releasing "end" after the stop only lets the scripted response run out; the page's turn is
    // already over.
    release(s, "end");
  });

  s.flow("delete-while-streaming", [&s] {
    // Gate "never" is not released here, so the turn is still running when the card is deleted.
    script(s, stream({Step::write(sse("半句话")), Step::gate("never")}));
    s.expect_page("deleting a card whose turn runs stops the turn first; no error shows",
                  step("playCard.deleteWhileStreaming"), json{false, false, 0});
    // The log check is queued as a harness step behind the page step; it must call next() for the
    // run to go on.
    s.h.add([&s](Harness::Next next) {
      const std::string log = file_text(Suite::data_root() / "logs" / "error.log");
      // A turn that went on writing rows for a card already gone would leave a FOREIGN KEY error
      // in the log.
      s.h.expect("the log has no database error", log.find("FOREIGN KEY") == std::string::npos, log);
      next();
    });
  });

  s.flow("connection-broken", [&s] {
    // done is false, so no [DONE] is sent. After "cut" is released the connection breaks off
    // mid-reply, and both deltas have arrived as one write.
    script(s,
           stream({Step::write(sse("【正文开始】雾里有") + sse("灯")), Step::gate("cut"), Step::break_off()}, false));
    s.expect_page("a reply whose connection breaks off stays shown, marked, with the message back in the box",
                  step("playCard.breakingReply"), true);
    release(s, "cut");
    // The notice says the reply was not saved, and the sent message "看看" is back in the box.
    s.expect_page("after the break", step("playCard.afterBreak"),
                  json{true, true, "连接中断，此回复未保存", "看看", true});
    s.h.screenshot("play_card-broken-kept");
    // Leaving the view drops the unsaved reply, but the box still keeps "看看".
    s.expect_page("leaving the view clears it", step("playCard.leavingClears"), json{false, "看看"});
  });

  s.flow("opening-and-empty-reply", [&s] {
    // stream({}) is only the [DONE] event, so the reply carries no content at all.
    script(s, stream({}));
    s.expect_page("a new game's opening request is the program's, and an empty reply says so",
                  step("playCard.openingAndEmpty"), json{true, "开场请求（由程序自动发送）", "（模型没有返回内容）"});
    s.h.screenshot("play_card-opening-empty");
  });

  s.flow("new-game-dialog", [&s] {
    // The first focus is expected on Cancel, which is why the real Enter that follows deletes
    // nothing.
    s.expect_page("with a history, the dialog names it and Enter deletes nothing", step("playCard.dialogWithHistory"),
                  json{true, "dialog-cancel", "完全重置（本卡默认）"});
    s.h.screenshot("play_card-new-game-with-history");
    real_key(s.h, "Enter, a real key", "Return");
    s.expect_page("the dialog closed and the history is all there", step("playCard.historyKept"), json{2, 2});
    s.expect_page("a card with nothing to delete: no word of a history, its own strategy first",
                  step("playCard.dialogFresh"), json{false, "strategy-keepLongTerm", "保留长期记忆（本卡默认）"});
    s.h.screenshot("play_card-new-game-fresh");
    real_key(s.h, "Escape closes it", "Escape");
    s.expect_page("nothing started", step("playCard.nothingStarted"), 0);
  });

  s.flow("player-form-required", [&s] {
    s.expect_page("the required mark waits for the field to be left blank", step("playCard.formOpened"), 0);
    real_click_at(s, "a real click into the required field", step("common.centreOfId", {{"id", "player-field"}}));
    // Tab moves the focus out and leaves the field blank; only then may the required mark appear.
    real_key(s.h, "Tab leaves it blank", "Tab");
    s.expect_page("now it says so", step("playCard.requiredMarked"), json{"此项为必填"});
    s.h.screenshot("play_card-form-left-blank");
    s.expect_page("cancel", step("playCard.cancelForm"), true);
  });

  s.flow("error-to-settings", [&s] {
    // A 401 with a JSON error body. The page is expected to show its own wording for a refused
    // key, not the body's "bad key".
    ScriptedResponse unauthorized;
    unauthorized.status = 401;
    unauthorized.headers = {{"Content-Type", "application/json"}};
    unauthorized.steps = {Step::write(R"({"error":{"message":"bad key"}})")};
    script(s, unauthorized);
    s.expect_page("a refused key offers the way to the settings", step("playCard.errorToSettings"),
                  json{"API Key 无效或已过期", false});
  });

  s.flow("failure-hints", [&s] {
    ScriptedResponse missing;
    missing.status = 404;
    missing.headers = {{"Content-Type", "application/json"}};
    // The error object's message is what the page should lift out of the body. It is shown after
    // the status line, followed by a hint naming Base URL and the model name.
    missing.steps = {
        Step::write(R"({"error":{"message":"The model `fake-model` does not exist","type":"invalid_request_error"}})")};
    script(s, missing);
    s.expect_page("a 404 whose body is a JSON error shows its message, not the JSON, and what to check",
                  step("playCard.failureHint"),
                  json{"请求失败 (404 Not Found): The model `fake-model` does not exist",
                       "服务器上没有这个模型或地址：请检查 Base URL 和模型名称。"});
    s.h.screenshot("play_card-hint-not-found");
    real_click_at(s, "a real click on the way to the settings",
                  step("common.centreOfId", {{"id", "error-to-settings"}}));
    s.expect_page("the settings are open", step("playCard.settingsShown"), true);
  });

  // The same flow runs once per interface language, under the names "no-server-zh-CN" and
  // "no-server-en-US". Each expects the hint in its own language.
  for (const auto& [language, hint] :
       {std::pair{"zh-CN", "这个地址上没有服务在应答：请确认服务器已经启动、端口填写正确。"},
        std::pair{"en-US",
                  "Nothing answers at that address: check that the server is running and that the port is right."}}) {
    // language and hint are captured by value; both point to string literals, which outlive the
    // loop.
    s.flow(std::string("no-server-") + language, [&s, language, hint] {
      // The only model points at refusing_address(), a port that was bound and released. Nothing
      // accepts the test connection there.
      plant(s, "a model at an address where nothing listens",
            {{"language", language},
             {"models", {model_entry("closed", "无人", refusing_address())}},
             {"defaultModelId", "closed"}});
      s.do_page("open the settings", step("settings.open"));
      real_click_at(s, "a real click on the connection test", step("common.centreOfId", {{"id", "model-test"}}));
      s.expect_page("the failure says what probably happened, in the interface's language",
                    step("playCard.connectionHint"), json{"failed", true, hint});
    });
  }
}

}  // namespace velmora::e2e
