// The play view: a 2,000-message history (route entry, and the reload after a turn), 10,000
// streamed deltas (total time, commits against frames, frame intervals into a 200-message log),
// paging back through 5,000 messages (then typing, a turn and leaving, against the same on the
// log as it opened) and the prompt of a card with 500 world-book entries and 200 memories. Each baseline is
// measured in the same child.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "db_rows.h"
#include "probe.h"
#include "support/fake_provider/fake_provider.h"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeProvider;
using testing::ScriptedResponse;
using testing::Step;

constexpr char kCardId[] = "00000000-0000-4000-8000-0000000000aa";

json module(const std::string& id, const std::string& title, bool sidebar = false) {
  return {{"moduleId", id},    {"title", title},   {"contentTemplate", ""}, {"defaultCollapsed", false},
          {"maxWords", 0},     {"isCustom", false}, {"showInSidebar", sidebar}};
}

// A card as the card library writes one, with a narrative module and a sidebar status.
json base_card() {
  return {{"version", "1.0.0"},
          {"cardId", kCardId},
          {"cardName", "雾港"},
          {"createdAt", "2026-01-01T00:00:00Z"},
          {"lastSavedAt", "2026-01-01T00:00:00Z"},
          {"openingMessage", ""},
          {"basePrompt", {{"blocks", json::array({{{"blockId", "b1"}, {"blockName", "世界观"}, {"content", "港口城市，常年起雾。"}, {"order", 0}}})}}},
          {"characters", json::array({{{"characterId", "c1"}, {"name", "林"}, {"personality", "冷静"}, {"appearance", "黑发"},
                                       {"initialRelationship", "旧友"}, {"avatar", ""}}})},
          {"playerCustomFields", json::array()},
          {"outputFormat", {{"modules", json::array({module("narrative", "正文"), module("status", "状态", true)})},
                            {"order", json::array({"narrative", "status"})}}},
          {"memorySystem",
           {{"enabled", true},
            {"stm", {{"maxLength", 200}, {"maxCount", 5}, {"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
            {"ltm", {{"maxLength", 500}, {"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
            {"cm", {{"enableAiSummary", false}, {"aiSummaryPrompt", ""}}},
            {"consolidationCycle", 5},
            {"loadConfig", {{"stmLoadCount", 3}, {"ltmLoadCount", 5}, {"cmLoadAll", true}}}}},
          {"worldBooks", json::array()},
          {"customUi", {{"detailedIntroHtml", ""}, {"customCss", ""}, {"customJs", ""}}},
          {"settings", {{"integrityCheck", true}, {"aiDiagnosis", true}, {"newGameResetStrategy", "full"}, {"contextHistoryRounds", 10}}},
          {"recentDialogueSummary", json::array()},
          {"customVariables", json::array()},
          {"coverImage", ""}};
}

// Writes the card file and its index row, the history and the settings' one model (pointing
// at `provider`).
void seed(const fs::path& root, const json& card, const std::vector<std::pair<std::string, std::string>>& history,
          const FakeProvider& provider) {
  std::ofstream(root / "cards" / (std::string(kCardId) + ".rp-card.json")) << card.dump(2);
  e2e::insert_rows(root, "INSERT INTO cards VALUES (?1, ?2, ?3, ?3, 1)",
                   {{kCardId, card["cardName"].get<std::string>(), "2026-01-01T00:00:00Z"}});
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < history.size(); ++i)
    rows.push_back({fmt::format("00000000-0000-4000-9000-{:012}", i), kCardId, history[i].first, history[i].second,
                    fmt::format("2026-01-01T00:00:00.{:06}Z", i)});
  e2e::insert_rows(root, "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                   rows);
  seed_model(root, provider.base_url());
}

std::string sse(const std::string& delta) {
  return "data: " + json{{"choices", json::array({{{"delta", {{"content", delta}}}}})}}.dump() + "\n";
}

// A streamed reply of `deltas` pieces in a narrative module, written in `writes` steps with
// `pause` between them.
ScriptedResponse streamed(int deltas, int writes, std::chrono::milliseconds pause) {
  ScriptedResponse r;
  r.headers = {{"Content-Type", "text/event-stream"}};
  static const char* const pieces[] = {"雨夜，", "港口的灯", "在雾里", "摇晃。", "他停下", "脚步，", "回头看。\n"};
  std::vector<std::string> lines;
  lines.push_back(sse("【正文开始】"));
  for (int i = 0; i < deltas - 2; ++i) lines.push_back(sse(pieces[i % std::size(pieces)]));
  lines.push_back(sse("【正文结束】"));
  const std::size_t per = (lines.size() + writes - 1) / writes;
  for (std::size_t i = 0; i < lines.size(); i += per) {
    std::string chunk;
    for (std::size_t j = i; j < std::min(lines.size(), i + per); ++j) chunk += lines[j];
    if (i > 0 && pause.count() > 0) r.steps.push_back(Step::pause_for(pause));
    r.steps.push_back(Step::write(chunk));
  }
  r.steps.push_back(Step::write("data: [DONE]\n"));
  return r;
}

// `rounds` rounds of a player line and a reply with a narrative and a sidebar status.
std::vector<std::pair<std::string, std::string>> module_history(int rounds) {
  std::vector<std::pair<std::string, std::string>> history;
  for (int i = 0; i < rounds; ++i) {
    history.emplace_back("user", fmt::format("继续{}", i));
    history.emplace_back("assistant", fmt::format("【正文开始】雨夜第{}段，港口灯火。【正文结束】【状态开始】HP {}【状态结束】", i, i % 10));
  }
  return history;
}

ScriptedResponse short_reply() { return streamed(3, 1, {}); }

// The provider of a probe's child: started before the seed, kept for the child's life.
FakeProvider& child_provider(ScriptedResponse always) {
  static std::unique_ptr<FakeProvider> provider;
  provider = std::make_unique<FakeProvider>();
  provider->answer_always(std::move(always));
  return *provider;
}

// Page helpers shared by the play probes.
const std::string kHelpers = "const cardId = " + json(kCardId).dump() + R"JS(;
const count = () => document.querySelectorAll('[data-testid="chat-message"]').length;
const inPlay = () => $("play-view")?.dataset.cardId === cardId && $("chat-input");
const p95 = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length * 0.95)];
// Waits for `fn`; a timeout names what the page shows instead.
async function waitOrReport(what, fn) {
  try {
    await waitFor(what, fn, 60000);
  } catch (e) {
    throw new Error(e.message + ": " + document.getElementById("app").textContent.slice(0, 300));
  }
}
// whenDom(fn), failing after a minute instead of hanging.
function settled(what, fn) {
  return Promise.race([whenDom(fn), sleep(60000).then(() => { throw new Error("never: " + what); })]);
}
async function openPlay() {
  location.hash = "#/play/" + cardId;
  await waitOrReport("the play view", inPlay);
}
// Sends `text` through the composer; resolves when the turn's messages are shown.
async function turn(text) {
  const before = count();
  await fill("chat-input", text);
  $("send").click();
  await settled("the turn's messages", () => count() >= before + 2 && !$("live-reply"));
}
// Calls fn(payload) for every "chat-stream" event, beside the page's own listener.
async function onStream(fn) {
  const handler = window.__VELMORA_BRIDGE__.transformCallback((v) => fn(v.payload));
  await call("plugin:event|listen", { event: "chat-stream", target: { kind: "Any" }, handler });
}
// Frame intervals (ms) until stop() is called.
function frameIntervals() {
  const out = [];
  let last = 0, on = true;
  const tick = (t) => {
    if (!on) return;
    if (last) out.push(t - last);
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return { out, stop: () => (on = false) };
}
)JS";

}  // namespace

VELMORA_PAGE_PROBE(play_history_2000) {
  FakeProvider& provider = child_provider(short_reply());
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(1000), provider); },
          .body = kHelpers + R"JS(
    const stored = JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset: 0 }));
    const lastId = stored.at(-1).messageId;
    // The view shows the newest messages first: the measure ends at the last one laid out.
    const full = () => inPlay() && $$("chat-message").at(-1)?.dataset.messageId === lastId;
    location.hash = "#/play/" + cardId;
    await waitOrReport("the first entry", full);
    const contents = stored.map((m) => m.content);
    const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
    const html = contents.map((c) => "<p>" + esc(c) + "</p>").join("");
    const runs = [], baselines = [];
    for (let i = 0; i < 5; i++) {
      location.hash = "#/cards";
      await settled("the card list", () => !$("play-view") && $("card-list-view"));
      await frame();
      let t = performance.now();
      location.hash = "#/play/" + cardId;
      await settled("the last message", full);
      $("chat-log").lastElementChild.getBoundingClientRect();
      runs.push(performance.now() - t);

      const host = document.createElement("div");
      document.body.append(host);
      t = performance.now();
      host.innerHTML = html;
      host.lastElementChild.getBoundingClientRect();
      baselines.push(performance.now() - t);
      host.remove();
    }
    // After a turn: from the command's reply (the view's mark) to the reloaded history shown.
    const reloads = [];
    for (let i = 0; i < 5; i++) {
      await turn("继续");
      reloads.push(performance.now() - performance.getEntriesByName("velmora:turn-replied").at(-1).startTime);
    }
    return { ms: median(runs), baseline_ms: median(baselines), reload_ms: median(reloads) };
  )JS"};
}

VELMORA_PAGE_PROBE(play_stream_10000) {
  FakeProvider& provider = child_provider(streamed(10000, 200, {}));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), {}, provider); },
          .body = kHelpers + R"JS(
    await openPlay();
    const model = (await call("get_settings")).models[0];
    const messagesJson = JSON.stringify([{ role: "user", content: "开始" }]);
    let text = "";
    await onStream((p) => { if (p.type === "delta") text += p.content; });
    const raw = [], view = [], commits = [], frames = [];
    for (let i = 0; i < 3; i++) {
      text = "";
      let t = performance.now();
      await call("send_message", { messagesJson, apiKey: model.apiKey, apiBaseUrl: model.apiBaseUrl, modelName: model.modelName, cardId });
      raw.push(performance.now() - t);
      if (text.length < 10000) throw new Error("the baseline got " + text.length + " characters");

      let most = 0;
      const seen = new MutationObserver(() => { const l = $("live-reply"); if (l) most = Math.max(most, +l.dataset.commits); });
      seen.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-commits"] });
      await fill("chat-input", "开始");
      const intervals = frameIntervals();
      t = performance.now();
      await turn("开始");
      view.push(performance.now() - t);
      intervals.stop();
      seen.disconnect();
      commits.push(most);
      frames.push(intervals.out.length + 1);
    }
    return { ms: median(view), baseline_ms: median(raw), commits: median(commits), frames: median(frames) };
  )JS"};
}

VELMORA_PAGE_PROBE(play_stream_frames) {
  // About two seconds of streaming (10,000 deltas in 200 writes, 10 ms apart) into a log of 200
  // messages.
  FakeProvider& provider = child_provider(streamed(10000, 200, std::chrono::milliseconds(10)));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(100), provider); },
          .body = kHelpers + R"JS(
    await openPlay();
    await sleep(500);
    const idle = frameIntervals();
    await sleep(2000);
    idle.stop();
    let most = 0;
    const seen = new MutationObserver(() => { const l = $("live-reply"); if (l) most = Math.max(most, +l.dataset.commits); });
    seen.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-commits"] });
    const streaming = frameIntervals();
    await turn("开始");
    streaming.stop();
    seen.disconnect();
    return { p95_ms: p95(streaming.out), idle_p95_ms: p95(idle.out), streaming_frames: streaming.out.length + 1, commits: most };
  )JS"};
}

VELMORA_PAGE_PROBE(play_page_back_5000) {
  // Each figure twice: with the log as it opens (its newest page), and after paging back through
  // all 5,000 stored messages to the oldest.
  FakeProvider& provider = child_provider(streamed(400, 20, std::chrono::milliseconds(5)));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(2500), provider); },
          .body = kHelpers + R"JS(
    const stored = JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset: 0 }));
    const rendered = () => $$("chat-message");
    const open = async () => {
      await openPlay();
      const newest = () => rendered().at(-1)?.dataset.messageId === stored.at(-1).messageId;
      await waitOrReport("the newest message", newest).catch((e) => {
        throw new Error(`${e.message} (stored ${stored.length}, newest ${stored.at(-1).messageId}, last shown ${rendered().at(-1)?.dataset.messageId})`);
      });
      await sleep(300);
    };
    // A keystroke in the message box: from its input event to the frame after it.
    const typing = async () => {
      const input = $("chat-input"), out = [];
      for (let i = 0; i < 30; i++) {
        const t = performance.now();
        input.value += "雾";
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        out.push(performance.now() - t);
      }
      await fill("chat-input", "");
      return median(out);
    };
    // A turn: from the stream's "done" event to the stored reply shown.
    let doneAt = 0;
    await onStream((p) => { if (p.type === "done") doneAt = performance.now(); });
    const reply = async () => {
      const before = stored.length, known = new Set(stored.map((m) => m.messageId));
      await fill("chat-input", "继续");
      $("send").click();
      await settled("the stored reply", () => !$("live-reply") && rendered().at(-1)?.dataset.role === "assistant" &&
        !known.has(rendered().at(-1).dataset.messageId));
      const ms = performance.now() - doneAt;
      stored.push(...JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset: before })));
      return ms;
    };
    // Leaving the view: from the route change to the card list shown.
    const leave = async () => {
      const t = performance.now();
      location.hash = "#/cards";
      await settled("the card list", () => !$("play-view") && $("card-list-view"));
      const ms = performance.now() - t;
      await open();
      return ms;
    };
    const figures = (tag, f) => Object.fromEntries(Object.entries(f).map(([k, v]) => [k + tag, v]));
    const measure = async () => ({ type_ms: await typing(), reply_ms: await reply(), leave_ms: await leave() });

    await open();
    const first = await measure();
    // Page back: the log scrolled to its top until it renders the oldest message; each page from
    // the scroll to the older messages laid out.
    const log = $("chat-log"), pages = [];
    let most = 0;
    while (rendered()[0]?.dataset.messageId !== stored[0].messageId) {
      const oldest = rendered()[0];
      const t = performance.now();
      log.scrollTop = 0;
      await settled("an older page", () => rendered()[0] !== oldest && rendered()[0].isConnected);
      rendered()[0].getBoundingClientRect();
      pages.push(performance.now() - t);
      most = Math.max(most, rendered().length);
      await frame();
    }
    const back = { type_ms: await typing() };
    // The turn brings the log back to its newest message; leaving comes last.
    back.reply_ms = await reply();
    back.leave_ms = await leave();
    return { ...figures("_opened", first), ...figures("_back", back), page_ms: median(pages), first_page_ms: pages[0], pages: pages.length, most_rendered: most };
  )JS"};
}

VELMORA_PAGE_PROBE(play_prompt_500) {
  FakeProvider& provider = child_provider(short_reply());
  return {.seed =
              [&provider](const fs::path& root) {
                json card = base_card();
                static const char* const words[] = {"雾", "港", "灯塔", "钥匙", "码头", "旧船", "信", "钟楼", "渔夫", "潮水"};
                for (int i = 0; i < 500; ++i) {
                  const bool regex = i % 10 == 0;
                  card["worldBooks"].push_back(
                      {{"worldBookId", fmt::format("wb{}", i)},
                       {"enabled", true},
                       {"keywords", regex ? json::array() : json::array({words[i % 10], fmt::format("词{}", i % 37)})},
                       {"triggerAreas", json::array({"user", "ai"})},
                       {"mode", i % 3 == 0 ? "and" : "or"},
                       {"priority", i % 100},
                       {"regexEnabled", regex},
                       {"regexPattern", regex ? fmt::format("{}[^。]{{0,20}}{}", words[i % 10], words[(i / 10) % 10]) : ""},
                       {"content", fmt::format("第{}条设定：{}附近的规矩，{{{{角色_姓名}}}}都知道。", i, words[i % 10])}});
                }
                card["memorySystem"]["loadConfig"] = {{"stmLoadCount", 0}, {"ltmLoadCount", 0}, {"cmLoadAll", true}};
                std::vector<std::pair<std::string, std::string>> history;
                for (int i = 0; i < 10; ++i) {
                  history.emplace_back("user", fmt::format("我沿着码头走向灯塔，想起那封旧信和钥匙（{}）。", i));
                  history.emplace_back("assistant", fmt::format("【正文开始】雾从港口漫上来，钟楼敲了{}下，渔夫说潮水要涨了。【正文结束】", i));
                }
                seed(root, card, history, provider);
                std::vector<std::vector<std::string>> rows;
                for (int i = 0; i < 200; ++i)
                  rows.push_back({fmt::format("00000000-0000-4000-a000-{:012}", i), kCardId, i < 40 ? "stm" : i < 160 ? "ltm" : "cm",
                                  fmt::format("第{}条记忆：在{}见过林，他提起了{}。", i, words[i % 10], words[(i + 3) % 10]),
                                  fmt::format("2026-01-01T00:00:00.{:06}Z", i)});
                e2e::insert_rows(root, "INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                                 rows);
              },
          .body = kHelpers + R"JS(
    await openPlay();
    await waitFor("the history", () => count() === 20);
    const assembly = [], stringify = [];
    let chars = 0;
    for (let i = 0; i < 7; i++) {
      await turn("灯塔那边的钥匙还在吗？");
      const m = performance.getEntriesByName("velmora:prompt-assembly").at(-1);
      assembly.push(m.duration);
      const t = performance.now();
      for (let k = 0; k < 20; k++) chars = JSON.stringify(m.detail).length;
      stringify.push((performance.now() - t) / 20);
    }
    return { ms: median(assembly), baseline_ms: median(stringify), json_chars: chars };
  )JS"};
}

namespace {

// The history probe runs once; its two cases report from the same child.
const json& history_figures() {
  static const json f = run_probe("play_history_2000");
  return f;
}

void BM_PlayHistory2000(benchmark::State& state) { report_figures(state, history_figures(), "ms", "baseline_ms", 3.0); }
BENCHMARK(BM_PlayHistory2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayReload2000(benchmark::State& state) { report_figures(state, history_figures(), "reload_ms", "ms", 0.2); }
BENCHMARK(BM_PlayReload2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Likewise the stream probe.
const json& stream_figures() {
  static const json f = run_probe("play_stream_10000");
  return f;
}

void BM_PlayStream10000(benchmark::State& state) { report_figures(state, stream_figures(), "ms", "baseline_ms", 1.25); }
BENCHMARK(BM_PlayStream10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayStreamCommits(benchmark::State& state) {
  const json& f = stream_figures();
  for (auto _ : state) {
    if (!f.is_object()) {
      state.SkipWithError("the probe failed");
      break;
    }
    const double commits = f.value("commits", 0.0), frames = f.value("frames", 0.0);
    state.counters["commits"] = commits;
    state.counters["frames"] = frames;
    state.counters["met"] = commits <= frames + 2 ? 1 : 0;
  }
}
BENCHMARK(BM_PlayStreamCommits)->Iterations(1);

void BM_PlayStreamFrameP95(benchmark::State& state) {
  report_figures(state, run_probe("play_stream_frames"), "p95_ms", "idle_p95_ms", 1.5,
                 {{"frames", "streaming_frames"}, {"commits"}});
}
BENCHMARK(BM_PlayStreamFrameP95)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Paging back through 5,000 messages (the median page against the first, from the log as it
// opened), then typing, a turn and leaving the view, each against the same with the log as it
// opened; one child for all four.
const json& page_back_figures() {
  static const json f = run_probe("play_page_back_5000");
  return f;
}

void BM_PlayPageBack5000(benchmark::State& state) {
  report_figures(state, page_back_figures(), "page_ms", "first_page_ms", 1.5, {{"pages"}, {"most_rendered"}});
}
BENCHMARK(BM_PlayPageBack5000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayTypeAfterPageBack(benchmark::State& state) {
  report_figures(state, page_back_figures(), "type_ms_back", "type_ms_opened", 1.25);
}
BENCHMARK(BM_PlayTypeAfterPageBack)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayReplyAfterPageBack(benchmark::State& state) {
  report_figures(state, page_back_figures(), "reply_ms_back", "reply_ms_opened", 1.25);
}
BENCHMARK(BM_PlayReplyAfterPageBack)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayLeaveAfterPageBack(benchmark::State& state) {
  report_figures(state, page_back_figures(), "leave_ms_back", "leave_ms_opened", 1.25);
}
BENCHMARK(BM_PlayLeaveAfterPageBack)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayPrompt500(benchmark::State& state) {
  report_figures(state, run_probe("play_prompt_500"), "ms", "baseline_ms", 5.0, {{"json_chars"}});
}
BENCHMARK(BM_PlayPrompt500)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::bench
