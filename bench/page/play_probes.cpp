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
#include "driver.h"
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
  return {{"moduleId", id}, {"title", title},    {"contentTemplate", ""},   {"defaultCollapsed", false},
          {"maxWords", 0},  {"isCustom", false}, {"showInSidebar", sidebar}};
}

// A card as the card library writes one, with a narrative module and a sidebar status.
json base_card() {
  return {{"version", "1.0.0"},
          {"cardId", kCardId},
          {"cardName", "雾港"},
          {"createdAt", "2026-01-01T00:00:00Z"},
          {"lastSavedAt", "2026-01-01T00:00:00Z"},
          {"openingMessage", ""},
          {"basePrompt",
           {{"blocks",
             json::array(
                 {{{"blockId", "b1"}, {"blockName", "世界观"}, {"content", "港口城市，常年起雾。"}, {"order", 0}}})}}},
          {"characters", json::array({{{"characterId", "c1"},
                                       {"name", "林"},
                                       {"personality", "冷静"},
                                       {"appearance", "黑发"},
                                       {"initialRelationship", "旧友"},
                                       {"avatar", ""}}})},
          {"playerCustomFields", json::array()},
          {"outputFormat",
           {{"modules", json::array({module("narrative", "正文"), module("status", "状态", true)})},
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
          {"settings",
           {{"integrityCheck", true},
            {"aiDiagnosis", true},
            {"newGameResetStrategy", "full"},
            {"contextHistoryRounds", 10}}},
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
  e2e::insert_rows(
      root, "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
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
    history.emplace_back(
        "assistant",
        fmt::format("【正文开始】雨夜第{}段，港口灯火。【正文结束】【状态开始】HP {}【状态结束】", i, i % 10));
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

// The page step `name` of the play probes (ui/e2e/probes/play.ts) on the seeded card.
e2e::PageStep play_step(const char* name) {
  return e2e::step(std::string("probes.play.") + name, {{"cardId", kCardId}});
}

}  // namespace

VELMORA_PAGE_PROBE(play_history_2000) {
  FakeProvider& provider = child_provider(short_reply());
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(1000), provider); },
          .step = play_step("history2000")};
}

VELMORA_PAGE_PROBE(play_stream_10000) {
  FakeProvider& provider = child_provider(streamed(10000, 200, {}));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), {}, provider); },
          .step = play_step("stream10000")};
}

VELMORA_PAGE_PROBE(play_stream_frames) {
  // About two seconds of streaming (10,000 deltas in 200 writes, 10 ms apart) into a log of 200
  // messages.
  FakeProvider& provider = child_provider(streamed(10000, 200, std::chrono::milliseconds(10)));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(100), provider); },
          .step = play_step("streamFrames")};
}

VELMORA_PAGE_PROBE(play_page_back_5000) {
  // Each figure twice: with the log as it opens (its newest page), and after paging back through
  // all 5,000 stored messages to the oldest.
  FakeProvider& provider = child_provider(streamed(400, 20, std::chrono::milliseconds(5)));
  return {.seed = [&provider](const fs::path& root) { seed(root, base_card(), module_history(2500), provider); },
          .step = play_step("pageBack5000")};
}

VELMORA_PAGE_PROBE(play_prompt_500) {
  FakeProvider& provider = child_provider(short_reply());
  return {
      .seed =
          [&provider](const fs::path& root) {
            json card = base_card();
            static const char* const words[] = {"雾",   "港", "灯塔", "钥匙", "码头",
                                                "旧船", "信", "钟楼", "渔夫", "潮水"};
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
              history.emplace_back(
                  "assistant",
                  fmt::format("【正文开始】雾从港口漫上来，钟楼敲了{}下，渔夫说潮水要涨了。【正文结束】", i));
            }
            seed(root, card, history, provider);
            std::vector<std::vector<std::string>> rows;
            for (int i = 0; i < 200; ++i)
              rows.push_back(
                  {fmt::format("00000000-0000-4000-a000-{:012}", i), kCardId,
                   i < 40    ? "stm"
                   : i < 160 ? "ltm"
                             : "cm",
                   fmt::format("第{}条记忆：在{}见过林，他提起了{}。", i, words[i % 10], words[(i + 3) % 10]),
                   fmt::format("2026-01-01T00:00:00.{:06}Z", i)});
            e2e::insert_rows(
                root,
                "INSERT INTO memories (id, card_id, memory_type, content, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
                rows);
          },
      .step = play_step("prompt500")};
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
