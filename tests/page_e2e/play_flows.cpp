// The play view against the fake provider: turns that stream into modules and the sidebar, stop,
// regenerate, edit, the intro page and the player form, memories, the card stylesheet, save
// slots, the chat export and a runaway world-book pattern.
#include <filesystem>
#include <memory>

#include "db_rows.h"
#include "page_steps.h"
#include "provider_replies.h"
#include "shell/gtk/downloads.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

// The message list of the provider's latest request.
json last_messages(Suite& s) {
  const auto requests = s.provider().requests();
  // No request yet gives an empty list, so checks see zero messages rather than failing on a
  // missing body.
  if (requests.empty()) return json::array();
  return json::parse(requests.back().body, nullptr, false).value("messages", json::array());
}

// Checks the latest request's messages.
void check_request(Suite& s, const std::string& name, std::function<bool(const json&)> ok) {
  // The check is queued as a harness step, so it reads the provider's requests only when the run
  // reaches it, after the page steps queued before it. s is captured by reference and must outlive
  // the run.
  s.h.add([&s, name, ok = std::move(ok)](Harness::Next next) {
    const json m = last_messages(s);
    // The first 600 characters of the messages go with the result as its detail.
    s.h.expect(name, ok(m), m.dump().substr(0, 600));
    next();
  });
}

// A shown message [role, text], spelled out: a braced pair of strings would read as an object.
json msg(const std::string& role, const std::string& text) { return json::array({role, text}); }

// Only a string value can match. A null, number or object gives false, so a check fails instead of
// comparing non-text.
bool has(const json& v, const std::string& part) {
  return v.is_string() && v.get<std::string>().find(part) != std::string::npos;
}

// Dismisses the first-run notice and points the settings' one model at the fake provider.
void setup(Suite& s) {
  s.flow("setup", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });
}

// Inserts short-term memories of `card_id` straight into data.db, as nothing in the program does.
void insert_stm(const std::string& card_id, const std::vector<std::string>& contents) {
  // The id and the timestamp take i as their single last digit. That holds for up to ten contents;
  // the three used here give ids ending in 0, 1 and 2 and seconds 00, 01 and 02.
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < contents.size(); ++i)
    rows.push_back({"00000000-0000-4000-8000-00000000000" + std::to_string(i), card_id, contents[i],
                    "2026-01-01T00:00:0" + std::to_string(i) + "+00:00"});
  // Every row is stored as 'stm' with an empty source module.
  insert_rows(Suite::data_root(),
              "INSERT INTO memories (id, card_id, memory_type, content, source_module_id, created_at) "
              "VALUES (?1, ?2, 'stm', ?3, '', ?4)",
              rows);
}

}  // namespace

VELMORA_PAGE_FLOWS(play_turns) {
  setup(s);

  s.flow("one-turn", [&] {
    // The markers are cut across deltas and writes (【正文开 then 始】, 【状 then 态开始】), so the page has
    // to join chunks before it can recognise one. Gates "a" and "b" hold the stream at those cuts.
    script(s, stream({Step::write(sse("【正文开") + sse("始】雨夜，")), Step::gate("a"),
                      Step::write(sse("港口【正文结") + sse("束】【心声开始】别回头【心") + sse("声结束】【状")),
                      Step::gate("b"), Step::write(sse("态开始】HP 3【状态结束】"))}));
    s.expect_page("the first part shows inside its module, the split marker held back", step("play.firstPart"),
                  json{"出发", 0, false});
    release(s, "a");
    // At gate "b" the stream ends in the half marker 【状, which must not show as text yet.
    s.expect_page("the inner voice grows in view; the status marker is not shown yet", step("play.innerVoice"),
                  json{{"正文雨夜，港口", "心声别回头"}, false, false});
    s.h.screenshot("play_turns-streaming");
    release(s, "b");
    s.expect_page("after the turn the stored ids are shown, the status is in the sidebar only", step("play.turnStored"),
                  json{true,
                       {"chat-message chat-message-user", "chat-message chat-message-ai"},
                       "chat-bubble chat-bubble-ai",
                       {"正文雨夜，港口", "心声别回头"},
                       {"状态HP 3"},
                       true,
                       true});
    // The system text is expected to carry the three module formats and the player's info (姓名：林,
    // 性格：冷静). The user message must be exactly the input.
    check_request(s, "the request: system text with the three modules, then the input", [](const json& m) {
      return m.size() == 2 && m[0]["role"] == "system" &&
             has(m[0]["content"], "【正文开始】\n（正文内容）\n【正文结束】") && has(m[0]["content"], "【状态开始】") &&
             has(m[0]["content"], "【角色信息】\n姓名：林\n性格：冷静") &&
             m[1] == json{{"content", "出发"}, {"role", "user"}};
    });
    script(s, reply("只是一段叙述，没有标记。"));
    s.expect_page("a narrative-only reply is plain text without a block; the history goes with the next request",
                  step("play.plainReply"), json{0, "只是一段叙述，没有标记。", 4, true});
    check_request(s, "the second request carries the first round", [](const json& m) {
      // Four messages: the system text, the first input, the first reply, and the new input 继续.
      return m.size() == 4 && m[1]["content"] == "出发" && m[2]["role"] == "assistant" && m[3]["content"] == "继续";
    });
  });

  s.flow("stop", [&] {
    // Gate "never" stays shut, so 不该出现 is never written; Stop alone must end the turn on the
    // partial text.
    script(s, stream({Step::write(sse("【正文开始】走到一半")), Step::gate("never"), Step::write(sse("不该出现"))}));
    s.expect_page("stop while the stream is held: the partial text stays", step("play.stopHeld"),
                  json::array({msg("user", "走"), msg("assistant", "走到一半")}));
    s.h.reload("load the page again");
    // Six messages are stored by now: two rounds from "one-turn" and the stopped round.
    s.expect_page("the stopped reply is in the history after a reload", step("play.lastShown", {{"count", 6}}),
                  json::array({msg("assistant", "走到一半")}));
    // Only the event-stream headers are sent, then nothing, so the page waits on a response that
    // never brings a delta.
    ScriptedResponse silent;
    silent.headers = {{"Content-Type", "text/event-stream"}};
    silent.steps = {Step::silent()};
    script(s, silent);
    s.do_page("a turn whose provider goes silent after its head", step("play.sendNoting", {{"text", "等"}}));
    // The fourth request: two from "one-turn", one from the held stop, and this one.
    s.h.wait_until("the request reached the provider", [&s] { return s.provider().request_count() == 4; });
    s.expect_page("stop while the provider is silent: the turn ends within 2 s and stores an empty reply",
                  step("play.stopSilent"), json::array({"within 2 s", 2, msg("assistant", "")}));
  });

  s.flow("regenerate", [&] {
    script(s, stream({Step::write(sse("【正文开始】另一种")), Step::gate("r"), Step::write(sse("结局【正文结束】"))}));
    s.expect_page("the newest reply is hidden while the new one streams", step("play.regenerateHides"),
                  json{true, false});
    check_request(s, "the regeneration asks again with the last player message and what precedes it",
                  [](const json& m) {
                    // Eight messages are the system text plus seven of history. The empty reply to
                    // 等 is left out, so the last is 等. m[6] is the stopped reply, sent with its
                    // raw 【正文开始】 marker.
                    return m.size() == 8 && m.back() == json{{"content", "等"}, {"role", "user"}} &&
                           m[6]["content"] == "【正文开始】走到一半";
                  });
    release(s, "r");
    s.expect_page("the new reply replaces the old one", step("play.afterTurn"),
                  json::array({json::array({msg("user", "等"), msg("assistant", "另一种结局")}), 8}));
    ScriptedResponse failing;
    // A plain-text 500 whose body is the text the page shows once.
    failing.status = 500;
    failing.headers = {{"Content-Type", "text/plain"}};
    failing.steps = {Step::write("upstream down")};
    script(s, failing);
    s.expect_page("a 500 shows its text once and the old reply returns", step("play.regenerateFails"),
                  json::array({true, 1, json::array({msg("assistant", "另一种结局")})}));
    s.h.screenshot("play_turns-after-500");
  });

  s.flow("edit", [&] {
    // The edit stores raw text with markers. The view shows only the 正文 text, followed by the
    // edited label.
    s.expect_page("an edited reply shows as edited",
                  step("play.editLast", {{"text", "【正文开始】改写过的结局【正文结束】"}}),
                  json::array({msg("assistant", "改写过的结局\n已编辑")}));
    s.h.reload("load the page again");
    // Still eight messages after the reload. The step also returns the stored raw text, which must
    // match what was typed.
    s.expect_page("the edit survives a reload", step("play.editKept", {{"count", 8}}),
                  json::array({json::array({msg("assistant", "改写过的结局\n已编辑")}),
                               "【正文开始】改写过的结局【正文结束】", true}));
  });
}

VELMORA_PAGE_FLOWS(play_start) {
  setup(s);

  s.flow("intro-page", [&] {
    script(s, reply("欢迎，林。"));
    // The intro page is expected in a frame whose sandbox allows scripts.
    s.expect_page("the new game shows the intro page in the sandboxed frame over the view", step("play.introShown"),
                  json{"allow-scripts", true});
    s.h.screenshot("play_start-intro-overlay");
    s.expect_page("a startGame from the main page starts nothing; nor does one after Cancel",
                  step("play.introRefusesOthers"), json{true, false, false, 0});
    // The refused startGame messages must not have sent any request; the intro's reply was
    // scripted but not yet asked for.
    s.h.add([&s](Harness::Next next) {
      s.h.expect("nothing reached the provider", s.provider().request_count() == 0);
      next();
    });
    s.expect_page("the card's script starts the game with its playerData", step("play.introStarts"),
                  json::array({false, json::array({msg("user", "故事开始"), msg("assistant", "欢迎，林。")})}));
    check_request(s, "the request carries the answer and the opening", [](const json& m) {
      // The answer 姓名：林 from playerData goes into the system text, and the opening request 故事开始 is
      // the user message.
      return m.size() == 2 && has(m[0]["content"], "【主角信息】\n姓名：林") && m[1]["content"] == "故事开始";
    });
  });

  s.flow("player-form", [&] {
    script(s, reply("你好，阿九。"));
    // The name field holds only spaces, which still counts as blank and blocks the start.
    s.expect_page(
        "a blank required field shows 此项为必填 once Start is pressed, not while typing, and blocks the start",
        step("play.formRequired"),
        json{{{"INPUT", "text", "   ", "姓名"},
              {"INPUT", "number", "17", "17"},
              {"TEXTAREA", "textarea", "", "背景故事"}},
             {"此项为必填"},
             0,
             0,
             true,
             {"姓名 *", "年龄", "背景故事"}});
    s.h.screenshot("play_start-form-required");
    s.expect_page("filled in, the game starts with the answers", step("play.formStarts"),
                  json::array({false, msg("assistant", "你好，阿九。")}));
    check_request(s, "the request carries the answers and the opening request", [](const json& m) {
      // The form's answers go into the system text in field order, name first and then age.
      return m.size() == 2 && has(m[0]["content"], "【主角信息】\n姓名：阿九\n年龄：17") && m[1]["role"] == "user" &&
             has(m[1]["content"], "开始");
    });
  });
}

VELMORA_PAGE_FLOWS(play_more) {
  setup(s);
  // The card id is found by one step and read by later ones. The shared pointer lets each lambda
  // hold it by copy.
  auto card = std::make_shared<std::string>();

  s.flow("memories", [&s, card] {
    // A non-string result leaves the id empty.
    s.page("a card that consolidates every three short-term memories", step("play.consolidatingCard"),
           [card](const json& v) { *card = v.is_string() ? v.get<std::string>() : ""; });
    s.h.add([&s, card](Harness::Next next) {
      // The memories are inserted after the card id is known and before the panel lists them.
      insert_stm(*card, {"遇见了林", "得到一把钥匙", "港口起雾"});
      next();
    });
    s.expect_page(
        "the panel lists the short-term memories and consolidates them", step("play.consolidate"),
        json{{"遇见了林", "得到一把钥匙", "港口起雾"}, {"最近发生的重要事件：遇见了林；得到一把钥匙；港口起雾"}, true});
    s.h.screenshot("play_more-memory-panel");
    s.expect_page("promote, demote, and promote again", step("play.promoteDemote"), json{0, 1, 1});
    script(s, reply("记住了。"));
    s.do_page("a turn", step("play.turn", {{"text", "你还记得吗"}}));
    // After promotion and consolidation, the core block must come before the long-term block, and
    // no short-term block may remain.
    check_request(s, "the next request carries the core and long-term memories", [](const json& m) {
      const std::string t = m.empty() ? "" : m[0].value("content", "");
      const auto core = t.find("【核心记忆】\n最近发生的重要事件：");
      const auto ltm = t.find("【长期记忆】\n- 最近发生的重要事件：");
      return core != std::string::npos && ltm != std::string::npos && core < ltm &&
             t.find("【短期记忆】") == std::string::npos;
    });
  });

  s.flow("style-slots-export", [&s] {
    s.expect_page("the card stylesheet is in force in play and gone after leaving", step("play.cardStyle"),
                  json{1, ".chat-bubble-ai { border-color: rgb(200, 30, 30); }", false, true});
    script(s, reply("【正文开始】灯塔亮了。【正文结束】"));
    s.do_page("a turn to save", step("play.turn", {{"text", "看灯塔"}}));
    s.expect_page("save a slot, see it listed and view it read-only", step("play.saveSlot"), json{"灯塔前", true});
    s.h.screenshot("play_more-snapshot");
    s.expect_page("delete the slot", step("play.deleteSlot"), 0);
    // The page step reports the text export_chat produced. A non-string result becomes "?".
    auto expected = std::make_shared<std::string>();
    s.page("export the chat as TXT", step("play.exportTxt"),
           [expected](const json& v) { *expected = v.is_string() ? v.get<std::string>() : "?"; });
    // Polled until true. The first file named 风格-*.txt decides the result, and it must equal the
    // expected text byte for byte. The error_code keeps a missing folder from throwing; the scan
    // just finds nothing.
    s.h.wait_until("the export lands in the download folder, byte-equal to export_chat", [expected] {
      const fs::path folder = shell::gtk::download_folder();
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().starts_with("风格-") && e.path().extension() == ".txt")
          return file_text(e.path()) == *expected;
      return false;
    });
  });

  s.flow("bad-pattern", [&s] {
    script(s, reply("照常。"));
    // The turn still goes out within 3 s, even though one world-book pattern runs away.
    s.expect_page("a runaway pattern beside a good one: the turn still goes out, with the good entry",
                  step("play.badPattern"), json{2, "within 3 s"});
    // The request must hold the good entry's text and nothing of the bad one.
    check_request(s, "the request holds the good entry and not the bad one", [](const json& m) {
      return !m.empty() && has(m[0]["content"], "【世界书规则】\n好规则生效") && !has(m[0]["content"], "坏规则");
    });
    s.h.add([&s](Harness::Next next) {
      const std::string log = file_text(Suite::data_root() / "logs" / "error.log");
      std::size_t n = 0;
      // Counts every occurrence; the next search starts one past the last hit.
      for (std::size_t at = log.find("ran past 250 ms"); at != std::string::npos;
           at = log.find("ran past 250 ms", at + 1))
        ++n;
      // Exactly one "ran past 250 ms" line, and a WARN line naming the card's world book.
      s.h.expect("the runaway entry is logged at WARN once",
                 n == 1 && log.find("[WARN] world book of card") != std::string::npos, log);
      next();
    });
  });
}

}  // namespace velmora::e2e
