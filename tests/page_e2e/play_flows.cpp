// The play view against the fake provider: turns that stream into modules and the sidebar, stop,
// regenerate, edit, the intro page and the player form, memories, the card stylesheet, save
// slots, the chat export and a runaway world-book pattern.
#include <filesystem>
#include <memory>

#include "db_rows.h"
#include "page_steps.h"
#include "shell/gtk/downloads.h"

namespace velmora::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScriptedResponse;
using testing::Step;

// One server-sent event carrying `delta`.
std::string sse(const std::string& delta) {
  return "data: " + json{{"choices", json::array({{{"delta", {{"content", delta}}}}})}}.dump() + "\n\n";
}

// A streamed reply made of `steps` (writes of sse() text, gates), closed by [DONE].
ScriptedResponse stream(std::vector<Step> steps) {
  ScriptedResponse r;
  r.headers = {{"Content-Type", "text/event-stream"}};
  r.steps = std::move(steps);
  r.steps.push_back(Step::write("data: [DONE]\n\n"));
  return r;
}

ScriptedResponse reply(const std::string& text) { return stream({Step::write(sse(text))}); }

// The message list of the provider's latest request.
json last_messages(Suite& s) {
  const auto requests = s.provider().requests();
  if (requests.empty()) return json::array();
  return json::parse(requests.back().body, nullptr, false).value("messages", json::array());
}

// Checks the latest request's messages.
void check_request(Suite& s, const std::string& name, std::function<bool(const json&)> ok) {
  s.h.add([&s, name, ok = std::move(ok)](Harness::Next next) {
    const json m = last_messages(s);
    s.h.expect(name, ok(m), m.dump().substr(0, 600));
    next();
  });
}

// A shown message [role, text], spelled out: a braced pair of strings would read as an object.
json msg(const std::string& role, const std::string& text) { return json::array({role, text}); }

bool has(const json& v, const std::string& part) {
  return v.is_string() && v.get<std::string>().find(part) != std::string::npos;
}

// Helpers of the play flows' page bodies.
constexpr char kPlay[] = R"JS(
async function makeCard(name, patch) {
  const card = { ...JSON.parse(await call("create_card", { name })), ...patch };
  await call("save_card", { cardJson: JSON.stringify(card) });
  return card.cardId;
}
async function openPlay(id) {
  location.hash = "#/play/" + encodeURIComponent(id);
  await waitFor("the card in play", () => $("play-view")?.dataset.cardId === id && $("play-title"));
  await waitFor("the history", () => $("chat-empty") || $$("chat-message").length > 0);
}
// Starts a turn (which may be over already when this resolves).
async function send(text) {
  await fill("chat-input", text);
  await click("send");
}
const turnOver = () => waitFor("the end of the turn", () => !$("live-reply") && !$("pending-message") && $("play-view").getAttribute("aria-busy") !== "true");
// Each message as [role, its shown text: module titles, lines and the edited mark, one per line].
const bubble = (m) => [...m.querySelectorAll(".chat-bubble summary, .chat-bubble .chat-line, .chat-bubble [data-testid=message-edited]")].map((e) => e.textContent).join("\n");
const messages = () => $$("chat-message").map((m) => [m.dataset.role, bubble(m)]);
const cardId = () => decodeURIComponent(location.hash.split("/")[2]);
const module = (title, over = {}) => ({ moduleId: over.moduleId ?? title, title, contentTemplate: "", defaultCollapsed: false, maxWords: 0, isCustom: true, showInSidebar: false, ...over });
)JS";

void page(Suite& s, std::string name, const std::string& body, json expected) {
  s.expect_page(std::move(name), kPlay + body, std::move(expected));
}

void act(Suite& s, std::string name, const std::string& body) { s.do_page(std::move(name), kPlay + body); }

// Dismisses the first-run notice and points the settings' one model at the fake provider.
void setup(Suite& s) {
  s.flow("setup", [&s] {
    dismiss_welcome(s);
    plant(s, "a model pointing at the fake provider",
          "st.models = [{ modelId: 'fake', alias: '本地', apiKey: 'sk-test', apiBaseUrl: " + lit(s.provider().base_url()) +
              ", modelName: 'fake-model', inputPricePerMillion: 0, outputPricePerMillion: 0, contextWindowSize: 0,"
              " enableAdvancedTokenStats: false, provider: null }];"
              "st.defaultModelId = 'fake';");
  });
}

// Inserts short-term memories of `card_id` straight into data.db, as nothing in the program does.
void insert_stm(const std::string& card_id, const std::vector<std::string>& contents) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < contents.size(); ++i)
    rows.push_back({"00000000-0000-4000-8000-00000000000" + std::to_string(i), card_id, contents[i],
                    "2026-01-01T00:00:0" + std::to_string(i) + "+00:00"});
  insert_rows(Suite::data_root(),
              "INSERT INTO memories (id, card_id, memory_type, content, source_module_id, created_at) "
              "VALUES (?1, ?2, 'stm', ?3, '', ?4)",
              rows);
}

// The card of the turn flows: a narrative module, an inner voice and a sidebar status.
constexpr char kTurnCard[] = R"JS(
  const id = await makeCard("雾港", {
    characters: [{ characterId: "c1", name: "林", personality: "冷静", appearance: "", initialRelationship: "旧友", avatar: "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==" }],
    outputFormat: {
      modules: [module("正文", { moduleId: "narrative" }), module("心声"), module("状态", { showInSidebar: true })],
      order: ["narrative", "心声", "状态"],
    },
  });
  await openPlay(id);
)JS";

}  // namespace

VELMORA_PAGE_FLOWS(play_turns) {
  setup(s);

  s.flow("one-turn", [&] {
    script(s, stream({Step::write(sse("【正文开") + sse("始】雨夜，")), Step::gate("a"),
                      Step::write(sse("港口【正文结") + sse("束】【心声开始】别回头【心") + sse("声结束】【状")),
                      Step::gate("b"), Step::write(sse("态开始】HP 3【状态结束】"))}));
    page(s, "the first part shows inside its module, the split marker held back",
         std::string(kTurnCard) + R"JS(
           await send("出发");
           const live = await el("live-reply");
           await waitFor("the narrative", () => live.textContent.includes("雨夜"));
           // The narrative module alone shows as plain text.
           return [$("pending-message").textContent, live.querySelectorAll("details").length, live.textContent.includes("【")];
         )JS",
         json{"出发", 0, false});
    release(s, "a");
    page(s, "the inner voice grows in view; the status marker is not shown yet",
         R"JS(
           const live = await el("live-reply");
           await waitFor("the inner voice", () => live.querySelector('[data-module-id="心声"]'));
           return [texts("reply-module", live).map((t) => t.trim()), live.textContent.includes("【"), !!$("sidebar-module")];
         )JS",
         json{{"正文雨夜，港口", "心声别回头"}, false, false});
    s.h.screenshot("play_turns-streaming");
    release(s, "b");
    page(s, "after the turn the stored ids are shown, the status is in the sidebar only",
         R"JS(
           await turnOver();
           const stored = await call("get_chat_history", { cardId: cardId(), limit: -1, offset: 0 });
           const items = $$("chat-message");
           const ai = items[1];
           return [JSON.stringify(items.map((m) => m.dataset.messageId)) === JSON.stringify(JSON.parse(stored).map((m) => m.messageId)),
                   items.map((m) => m.className), ai.querySelector(".chat-bubble").className,
                   texts("reply-module", ai).map((t) => t.trim()), texts("sidebar-module").map((t) => t.trim()),
                   !!ai.querySelector("img.chat-avatar[src^='data:image/png;base64,']"),
                   ["chat-container", "chat-header", "chat-input-area", "chat-input", "chat-send-btn"].every((c) => document.querySelector("." + c))];
         )JS",
         json{true,
              {"chat-message chat-message-user", "chat-message chat-message-ai"},
              "chat-bubble chat-bubble-ai",
              {"正文雨夜，港口", "心声别回头"},
              {"状态HP 3"},
              true,
              true});
    check_request(s, "the request: system text with the three modules, then the input", [](const json& m) {
      return m.size() == 2 && m[0]["role"] == "system" && has(m[0]["content"], "【正文开始】\n（正文内容）\n【正文结束】") &&
             has(m[0]["content"], "【状态开始】") && has(m[0]["content"], "【角色信息】\n姓名：林\n性格：冷静") && m[1] == json{{"content", "出发"}, {"role", "user"}};
    });
    script(s, reply("只是一段叙述，没有标记。"));
    page(s, "a narrative-only reply is plain text without a block; the history goes with the next request",
         R"JS(
           await send("继续");
           await turnOver();
           const ai = $$("chat-message").at(-1);
           return [ai.querySelectorAll("details").length, bubble(ai), $$("chat-message").length, !!$("sidebar-empty")];
         )JS",
         json{0, "只是一段叙述，没有标记。", 4, true});
    check_request(s, "the second request carries the first round", [](const json& m) {
      return m.size() == 4 && m[1]["content"] == "出发" && m[2]["role"] == "assistant" && m[3]["content"] == "继续";
    });
  });

  s.flow("stop", [&] {
    script(s, stream({Step::write(sse("【正文开始】走到一半")), Step::gate("never"), Step::write(sse("不该出现"))}));
    page(s, "stop while the stream is held: the partial text stays",
         R"JS(
           await send("走");
           await waitFor("the partial reply", () => $("live-reply").textContent.includes("走到一半"));
           await click("stop");
           await turnOver();
           return messages().slice(-2);
         )JS",
         json::array({msg("user", "走"), msg("assistant", "走到一半")}));
    s.h.reload("load the page again");
    page(s, "the stopped reply is in the history after a reload",
         "await waitFor('the history', () => $$('chat-message').length === 6); return messages().slice(-1);",
         json::array({msg("assistant", "走到一半")}));
    ScriptedResponse silent;
    silent.headers = {{"Content-Type", "text/event-stream"}};
    silent.steps = {Step::silent()};
    script(s, silent);
    act(s, "a turn whose provider goes silent after its head", "window.__before = $$('chat-message').length; await send('等');");
    s.h.wait_until("the request reached the provider", [&s] { return s.provider().request_count() == 4; });
    page(s, "stop while the provider is silent: the turn ends within 2 s and stores an empty reply",
         R"JS(
           const before = window.__before;
           const t = performance.now();
           await click("stop");
           await turnOver();
           const ms = performance.now() - t;
           return [ms < 2000 ? "within 2 s" : "took " + Math.round(ms) + " ms", $$("chat-message").length - before, messages().at(-1)];
         )JS",
         json::array({"within 2 s", 2, msg("assistant", "")}));
  });

  s.flow("regenerate", [&] {
    script(s, stream({Step::write(sse("【正文开始】另一种")), Step::gate("r"), Step::write(sse("结局【正文结束】"))}));
    page(s, "the newest reply is hidden while the new one streams",
         R"JS(
           const before = messages();
           await click("regenerate");
           await waitFor("the new reply", () => $("live-reply") && $("live-reply").textContent.includes("另一种"));
           return [$$("chat-message").length === before.length - 1, !!$("pending-message")];
         )JS",
         json{true, false});
    check_request(s, "the regeneration asks again with the last player message and what precedes it", [](const json& m) {
      return m.size() == 8 && m.back() == json{{"content", "等"}, {"role", "user"}} && m[6]["content"] == "【正文开始】走到一半";
    });
    release(s, "r");
    page(s, "the new reply replaces the old one",
         "await turnOver(); return [messages().slice(-2), $$('chat-message').length];",
         json::array({json::array({msg("user", "等"), msg("assistant", "另一种结局")}), 8}));
    ScriptedResponse failing;
    failing.status = 500;
    failing.headers = {{"Content-Type", "text/plain"}};
    failing.steps = {Step::write("upstream down")};
    script(s, failing);
    page(s, "a 500 shows its text once and the old reply returns",
         R"JS(
           await click("regenerate");
           const d = await el("error-dialog");
           const text = d.querySelector(".modal-message").textContent;
           await turnOver();
           const count = document.body.textContent.split(text).length - 1;
           await click("dialog-close", d);
           return [text.startsWith("AI 服务暂时不可用 ("), count, messages().slice(-1)];
         )JS",
         json::array({true, 1, json::array({msg("assistant", "另一种结局")})}));
    s.h.screenshot("play_turns-after-500");
  });

  s.flow("edit", [&] {
    page(s, "an edited reply shows as edited",
         R"JS(
           const ai = $$("chat-message").at(-1);
           await click("message-edit", ai);
           await fill("edit-input", "【正文开始】改写过的结局【正文结束】", ai);
           await click("edit-save", ai);
           await waitFor("the edit", () => $("message-edited", $$("chat-message").at(-1)));
           return messages().slice(-1);
         )JS",
         json::array({msg("assistant", "改写过的结局\n已编辑")}));
    s.h.reload("load the page again");
    page(s, "the edit survives a reload",
         R"JS(
           await waitFor("the history", () => $$("chat-message").length === 8);
           const stored = JSON.parse(await call("get_chat_history", { cardId: cardId(), limit: -1, offset: 0 })).at(-1);
           return [messages().slice(-1), stored.content, stored.isEdited];
         )JS",
         json::array({json::array({msg("assistant", "改写过的结局\n已编辑")}), "【正文开始】改写过的结局【正文结束】", true}));
  });
}

VELMORA_PAGE_FLOWS(play_start) {
  setup(s);

  s.flow("intro-page", [&] {
    script(s, reply("欢迎，林。"));
    page(s, "the new game shows the intro page in the sandboxed frame over the view",
         R"JS(
           const id = await makeCard("序章", {
             playerCustomFields: [{ fieldId: "f1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true }],
             openingMessage: "  故事开始  ",
             customUi: {
               detailedIntroHtml: '<h1 id="t">序章</h1><p>点击开始</p>',
               customCss: "#t { color: rgb(120, 40, 40); }",
               customJs: 'addEventListener("message", (e) => { if (e.data && e.data.go) parent.postMessage({ action: "startGame", playerData: { "姓名": "林" } }, "*"); });',
             },
           });
           await openPlay(id);
           await click("new-game");
           await click("strategy-full", await el("new-game-dialog"));
           const intro = await el("intro-frame");
           await waitFor("the frame loaded", () => intro.dataset.sent);
           return [intro.getAttribute("sandbox"), !!$("intro-overlay").open];
         )JS",
         json{"allow-scripts", true});
    s.h.screenshot("play_start-intro-overlay");
    page(s, "a startGame from the main page starts nothing; nor does one after Cancel",
         R"JS(
           window.postMessage({ action: "startGame", playerData: { "姓名": "假" } }, "*");
           await sleep(300);
           const stillOpen = !!$("intro-overlay");
           const w = $("intro-frame").contentWindow;
           await click("intro-cancel");
           w.postMessage({ go: true }, "*");
           window.postMessage({ action: "startGame", playerData: { "姓名": "假" } }, "*");
           await sleep(500);
           return [stillOpen, !!$("intro-overlay"), !!$("live-reply"), $$("chat-message").length];
         )JS",
         json{true, false, false, 0});
    s.h.add([&s](Harness::Next next) {
      s.h.expect("nothing reached the provider", s.provider().request_count() == 0);
      next();
    });
    page(s, "the card's script starts the game with its playerData",
         R"JS(
           await click("new-game");
           await click("strategy-keepLongTerm", await el("new-game-dialog"));
           const intro = await el("intro-frame");
           await waitFor("the frame loaded", () => intro.dataset.sent);
           // The card's script listens once its document is written: ask until the game starts.
           await waitFor("the start", () => { if ($("intro-overlay")) intro.contentWindow.postMessage({ go: true }, "*"); return !$("intro-overlay"); });
           await waitFor("the opening", () => $$("chat-message").length === 2);
           return [!!$("intro-overlay"), messages()];
         )JS",
         json::array({false, json::array({msg("user", "故事开始"), msg("assistant", "欢迎，林。")})}));
    check_request(s, "the request carries the answer and the opening", [](const json& m) {
      return m.size() == 2 && has(m[0]["content"], "【主角信息】\n姓名：林") && m[1]["content"] == "故事开始";
    });
  });

  s.flow("player-form", [&] {
    script(s, reply("你好，阿九。"));
    page(s, "a blank required field shows 此项为必填 and blocks the start",
         R"JS(
           const id = await makeCard("表单", {
             playerCustomFields: [
               { fieldId: "f1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true },
               { fieldId: "f2", fieldName: "年龄", fieldType: "number", defaultValue: "17", required: false },
               { fieldId: "f3", fieldName: "背景故事", fieldType: "textarea", defaultValue: "", required: false },
             ],
           });
           await openPlay(id);
           await click("new-game");
           await click("strategy-full", await el("new-game-dialog"));
           const form = await el("player-form");
           const inputs = $$("player-field", form);
           const start = $("player-form-start", form);
           const blocked = start.disabled;
           await fill(inputs[0], "   ");
           return [inputs.map((i) => [i.tagName, i.type ?? "", i.value, i.placeholder]),
                   texts("field-required", form), blocked, start.disabled,
                   [...form.querySelectorAll(".field-label")].map((l) => l.textContent)];
         )JS",
         json{{{"INPUT", "text", "   ", "姓名"}, {"INPUT", "number", "17", "17"}, {"TEXTAREA", "textarea", "", "背景故事"}},
              {"此项为必填"},
              true,
              true,
              {"姓名 *", "年龄", "背景故事"}});
    s.h.screenshot("play_start-form-required");
    page(s, "filled in, the game starts with the answers",
         R"JS(
           const form = await el("player-form");
           await fill($$("player-field", form)[0], "阿九");
           await click("player-form-start", form);
           await waitFor("the opening", () => $$("chat-message").length === 2);
           return [!!$("player-form"), messages()[1]];
         )JS",
         json::array({false, msg("assistant", "你好，阿九。")}));
    check_request(s, "the request carries the answers and the opening request", [](const json& m) {
      return m.size() == 2 && has(m[0]["content"], "【主角信息】\n姓名：阿九\n年龄：17") && m[1]["role"] == "user" &&
             has(m[1]["content"], "开始");
    });
  });
}

VELMORA_PAGE_FLOWS(play_more) {
  setup(s);
  auto card = std::make_shared<std::string>();

  s.flow("memories", [&s, card] {
    s.page("a card that consolidates every three short-term memories",
           std::string(kPlay) + R"JS(
             const c = JSON.parse(await call("create_card", { name: "记忆" }));
             c.memorySystem.consolidationCycle = 3;
             c.memorySystem.ltm.maxLength = 40;
             await call("save_card", { cardJson: JSON.stringify(c) });
             window.__memoryCard = c.cardId;
             return c.cardId;
           )JS",
           [card](const json& v) { *card = v.is_string() ? v.get<std::string>() : ""; });
    s.h.add([&s, card](Harness::Next next) {
      insert_stm(*card, {"遇见了林", "得到一把钥匙", "港口起雾"});
      next();
    });
    page(s, "the panel lists the short-term memories and consolidates them",
         R"JS(
           await openPlay(window.__memoryCard);
           await click("open-memories");
           const panel = await el("memory-panel");
           const stm = texts("memory-item", $("memory-stm", panel));
           await click("consolidate", panel);
           await waitFor("the long-term entry", () => $$("memory-item", $("memory-ltm", panel)).length === 1);
           return [stm, texts("memory-item", $("memory-ltm", panel)).map((t) => t.replace("升为核心", "")), $("consolidate", panel).disabled];
         )JS",
         json{{"遇见了林", "得到一把钥匙", "港口起雾"}, {"最近发生的重要事件：遇见了林；得到一把钥匙；港口起雾"}, true});
    s.h.screenshot("play_more-memory-panel");
    page(s, "promote, demote, and promote again",
         R"JS(
           const panel = await el("memory-panel");
           await click("memory-ltm-action", panel);
           await waitFor("the core entry", () => $$("memory-item", $("memory-cm", panel)).length === 1);
           await click("memory-cm-action", panel);
           await waitFor("demoted", () => $$("memory-item", $("memory-cm", panel)).length === 0);
           await click("memory-ltm-action", panel);
           await waitFor("the core entry", () => $$("memory-item", $("memory-cm", panel)).length === 1);
           await click("memory-close", panel);
           const m = JSON.parse(await call("get_memories", { cardId: cardId() }));
           return [m.stm.length, m.ltm.length, m.cm.length];
         )JS",
         json{0, 1, 1});
    script(s, reply("记住了。"));
    act(s, "a turn", "await send('你还记得吗'); await turnOver();");
    check_request(s, "the next request carries the core and long-term memories", [](const json& m) {
      const std::string t = m.empty() ? "" : m[0].value("content", "");
      const auto core = t.find("【核心记忆】\n最近发生的重要事件：");
      const auto ltm = t.find("【长期记忆】\n- 最近发生的重要事件：");
      return core != std::string::npos && ltm != std::string::npos && core < ltm && t.find("【短期记忆】") == std::string::npos;
    });
  });

  s.flow("style-slots-export", [&s] {
    page(s, "the card stylesheet is in force in play and gone after leaving",
         R"JS(
           const id = await makeCard("风格", { customUi: { detailedIntroHtml: "", customCss: ".chat-bubble-ai { border-color: rgb(200, 30, 30); }", customJs: "" } });
           await openPlay(id);
           const inPlay = document.querySelectorAll("#card-custom-style").length;
           const text = document.getElementById("card-custom-style").textContent;
           location.hash = "#/cards";
           await el("card-list-view");
           const after = !!document.getElementById("card-custom-style");
           await openPlay(id);
           return [inPlay, text, after, !!document.getElementById("card-custom-style")];
         )JS",
         json{1, ".chat-bubble-ai { border-color: rgb(200, 30, 30); }", false, true});
    script(s, reply("【正文开始】灯塔亮了。【正文结束】"));
    act(s, "a turn to save", "await send('看灯塔'); await turnOver();");
    page(s, "save a slot, see it listed and view it read-only",
         R"JS(
           await click("open-saves");
           const panel = await el("save-slots");
           await el("saves-empty", panel);
           await click("save-now", panel);
           const d = await el("save-name-dialog");
           await fill("dialog-input", "灯塔前", d);
           await click("dialog-confirm", d);
           await waitFor("the slot", () => $$("save-item", panel).length === 1);
           const listed = panel.querySelector(".save-name").textContent;
           await click("save-view", panel);
           const snapshot = texts("snapshot-messages", await el("snapshot-view"))[0];
           return [listed, snapshot.includes("看灯塔") && snapshot.includes("灯塔亮了")];
         )JS",
         json{"灯塔前", true});
    s.h.screenshot("play_more-snapshot");
    page(s, "delete the slot",
         R"JS(
           await click("snapshot-close", await el("snapshot-view"));
           const panel = await el("save-slots");
           await click("save-delete", panel);
           await click("dialog-confirm", await el("delete-save-dialog"));
           await el("saves-empty", panel);
           await click("saves-close", panel);
           return JSON.parse(await call("list_saves", { cardId: cardId() })).length;
         )JS",
         0);
    auto expected = std::make_shared<std::string>();
    s.page("export the chat as TXT",
           std::string(kPlay) + "const text = await call('export_chat', { cardId: cardId(), format: 'txt' }); await click('export-txt'); return text;",
           [expected](const json& v) { *expected = v.is_string() ? v.get<std::string>() : "?"; });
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
    page(s, "a runaway pattern beside a good one: the turn still goes out, with the good entry",
         R"JS(
           const entry = (worldBookId, regexPattern, content) => ({ worldBookId, enabled: true, keywords: [], triggerAreas: ["user", "ai"],
             mode: "or", priority: 50, regexEnabled: true, regexPattern, content });
           const id = await makeCard("世界书", { worldBooks: [entry("bad", "(x+x+)+y", "坏规则"), entry("good", "x{20}", "好规则生效")] });
           await openPlay(id);
           const t = performance.now();
           await send("x".repeat(40));
           await waitFor("the reply", () => $$("chat-message").length === 2);
           return [messages().length, Math.round(performance.now() - t) < 1000 ? "within 1 s" : "slow"];
         )JS",
         json{2, "within 1 s"});
    check_request(s, "the request holds the good entry and not the bad one", [](const json& m) {
      return !m.empty() && has(m[0]["content"], "【世界书规则】\n好规则生效") && !has(m[0]["content"], "坏规则");
    });
    s.h.add([&s](Harness::Next next) {
      const std::string log = file_text(Suite::data_root() / "logs" / "error.log");
      std::size_t n = 0;
      for (std::size_t at = log.find("ran past 250 ms"); at != std::string::npos; at = log.find("ran past 250 ms", at + 1)) ++n;
      s.h.expect("the runaway entry is logged at WARN once", n == 1 && log.find("[WARN] world book of card") != std::string::npos, log);
      next();
    });
  });
}

}  // namespace velmora::e2e
