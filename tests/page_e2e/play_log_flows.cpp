// The chat log over a long stored history (320 and 5,000 messages), driven with real keys: Home
// shows the oldest message, End the newest in one press, a reply sent from far back streams in
// view, and a reader who pages up while a reply streams stays where they went. The log renders a
// bounded run of messages throughout, each read aloud with its speaker on the accessibility bus.
#include <fmt/format.h>

#include <memory>

#include "atspi.h"
#include "db_rows.h"
#include "page_steps.h"
#include "provider_replies.h"

namespace velmora::e2e {
namespace {

using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

// The most messages the log renders at once (ui/src/play/logWindow.ts: MOST).
constexpr int kMostRendered = 180;

// `count` stored messages of `card_id`, alternating player and reply; every tenth reply is long.
void insert_history(const std::string& card_id, int count) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i) {
    const bool user = i % 2 == 0;
    std::string text = user ? fmt::format("第{}句：我走向码头。", i) : fmt::format("第{}段：雾从港口漫上来。", i);
    if (!user && i % 20 == 1)
      for (int k = 0; k < 12; ++k) text += fmt::format("\n钟楼敲了{}下，潮水在石阶上退去又涨起。", k);
    rows.push_back({fmt::format("00000000-0000-4000-9{:03}-{:012}", count % 1000, i), card_id,
                    user ? "user" : "assistant", text, fmt::format("2026-01-01T00:00:00.{:06}Z", i)});
  }
  insert_rows(Suite::data_root(),
              "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
              rows);
}

// Checks a log state ({rendered, oldestInView, newestInView, …}): the named flags and the bound.
void expect_shown(Suite& s, std::string name, PageStep st, json flags) {
  s.page(name, std::move(st), [&s, name, flags](const json& v) {
    bool ok = v.is_object() && v.value("rendered", 0) > 0 && v.value("rendered", 0) <= kMostRendered;
    for (const auto& [key, want] : flags.items()) ok = ok && v.contains(key) && v[key] == want;
    s.h.expect(name, ok, v.dump());
  });
}

// Every message the log renders is on the accessibility bus as a list item named by its speaker
// and its whole text, in the log's order, those scrolled out of view included.
void read_aloud(Suite& s) {
  auto expected = std::make_shared<json>();
  s.page("what each rendered message should read", step("playLog.readAloud"),
         [expected](const json& v) { *expected = v; });
  const json log = {{"role", "list"}, {"name", "对话记录"}};
  expect_atspi(s.h, "every rendered message reads its speaker and text through AT-SPI",
               {{"find", {{"role", "list item"}}}, {"within", log}, {"limit", 1000}}, [expected](const json& a) {
                 std::size_t at = 0;
                 for (const auto& name : names_of(a))
                   if (at < expected->size() && name == (*expected)[at]) ++at;
                 return expected->size() >= 60 && at == expected->size();
               });
}

void long_history(Suite& s, int count) {
  const std::string name = fmt::format("{}条", count), gate = "more-" + std::to_string(count);
  auto card = std::make_shared<std::string>();
  s.page("a card for the history", step("playLog.longCard", {{"name", name}}),
         [card](const json& v) { *card = v.is_string() ? v.get<std::string>() : ""; });
  s.h.add([card, count](Harness::Next next) {
    insert_history(*card, count);
    next();
  });
  expect_shown(s, "the log opens on the newest message", step("playLog.open"),
               {{"stored", count}, {"newestInView", true}, {"oldestInView", false}});
  real_click_at(s, "a real click in the log", step("playLog.clickTarget"));
  real_key(s.h, "Home", "Home");
  expect_shown(s, "Home shows the oldest message; the log has the focus", step("playLog.afterKey"),
               {{"oldestInView", true}, {"newestInView", false}, {"logFocused", true}});
  s.h.screenshot("play_log-" + std::to_string(count) + "-home");
  read_aloud(s);
  real_key(s.h, "End, once", "End");
  expect_shown(s, "End shows the newest message", step("playLog.afterKey"),
               {{"newestInView", true}, {"oldestInView", false}});
  real_key(s.h, "Home again", "Home");
  expect_shown(s, "back at the oldest", step("playLog.afterKey"), {{"oldestInView", true}});

  script(s, ScriptedResponse{.headers = {{"Content-Type", "text/event-stream"}},
                             .steps = {Step::write(sse("灯塔") + sse("亮了。\n")), Step::gate(gate),
                                       Step::write(sse("船\n靠\n岸\n了\n，\n雾\n散\n了。")), Step::gate(gate + "-end"),
                                       Step::write(sse("\n港口醒了。") + "data: [DONE]\n\n")}});
  s.expect_page("sent from the oldest message: the log goes to the newest, the reply streams in view",
                step("playLog.sendFromHere", {{"text", "出发"}, {"part", "灯塔"}}),
                json{{"before", false}, {"pendingInView", true}, {"replyInView", true}});
  s.h.screenshot("play_log-" + std::to_string(count) + "-streaming");
  release(s, gate);
  s.expect_page("the reply's later lines stay in view", step("playLog.streamed", {{"part", "散了"}}), true);
  release(s, gate + "-end");
  expect_shown(s, "the stored reply is the newest message, in view", step("playLog.turnStored"),
               {{"newestInView", true}});

  // A reader who scrolls up while a reply streams is left where they went.
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += fmt::format("第{}行\n", i);
  script(s, ScriptedResponse{
                .headers = {{"Content-Type", "text/event-stream"}},
                .steps = {Step::write(sse("开头。\n")), Step::gate(gate + "-away"), Step::write(sse(lines + "尾声。")),
                          Step::gate(gate + "-away-end"), Step::write("data: [DONE]\n\n")}});
  s.expect_page("a second reply streams in view", step("playLog.sendFromHere", {{"text", "再走"}, {"part", "开头"}}),
                json{{"before", true}, {"pendingInView", true}, {"replyInView", true}});
  real_click_at(s, "a real click in the log", step("playLog.clickTarget"));
  real_key(s.h, "Page Up while it streams", "Prior");
  s.do_page("note where the reader is", step("playLog.noteScroll"));
  release(s, gate + "-away");
  s.expect_page("the rest streams in below: the log stays where the reader went",
                step("playLog.stayedAway", {{"part", "尾声"}}), json{{"kept", true}, {"tailInView", false}});
  release(s, gate + "-away-end");
  expect_shown(s, "the stored reply leaves the reader where they are", step("playLog.turnStored"),
               {{"newestInView", false}});
  real_key(s.h, "End", "End");
  expect_shown(s, "End shows the newest message", step("playLog.afterKey"), {{"newestInView", true}});
}

}  // namespace

VELMORA_PAGE_FLOWS(play_log) {
  s.flow("setup", [&s] {
    dismiss_welcome(s);
    plant_fake_model(s);
  });
  s.flow("320", [&s] { long_history(s, 320); });
  s.flow("5000", [&s] { long_history(s, 5000); });
}

}  // namespace velmora::e2e
