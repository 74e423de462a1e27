// ai_translate's cost per key: the whole handler through the in-process bridge against the fake
// provider, the transport alone, the handler's local steps alone, the durable cache write, and one
// syntax check of the answer's object as the baseline. Prints the local cost per key of the call
// (AiTranslateCall − TransportOnly) and the linearity and baseline ratios with their targets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/support/bench_root.h"
#include "commands/i18n.h"
#include "core/allocator.h"
#include "core/durable_file.h"
#include "json/document.h"
#include "json/found.h"
#include "services/ai_reply_json.h"
#include "services/model_endpoint.h"
#include "services/model_transport.h"
#include "support/app.h"
#include "support/fake_provider/fake_provider.h"

namespace velmora {
namespace {

using testing::FakeProvider;
using testing::Framing;
using testing::ScriptedResponse;
using testing::Step;

// The layouts answer_content wraps the translated object in; the two cut ones end the reply
// mid-object.
const char* const kShapes[] = {"plain", "fenced", "prose", "cut_string", "cut_member"};
// Key counts per pack; summary compares 8000 against 2000.
const int kSizes[] = {500, 2000, 8000};

struct Pack {
  std::string texts_json;  // two-space indent, as the page sends it
  // The translated object, compact, with the same keys in the same order as texts_json.
  std::string answer_object;
  // In insertion order; cut_member uses the last one.
  std::vector<std::string> keys;
};

std::string value_text(std::mt19937& rng, bool placeholder) {
  static constexpr std::string_view kCjk[] = {"设置", "保存", "角色", "卡片", "模型",
                                              "记忆", "世界", "开始", "返回", "确定"};
  static constexpr std::string_view kWords[] = {"Save ", "card ", "model ", "memory ", "world ", "open ", "close "};
  // Target length 5 to 80 bytes (5 + 0..75); pieces are appended whole and each CJK word is 6
  // UTF-8 bytes, so a value can overshoot by one piece.
  const std::size_t want = 5 + rng() % 76;
  std::string v;
  while (v.size() < want) v += rng() % 2 ? kCjk[rng() % std::size(kCjk)] : kWords[rng() % std::size(kWords)];
  if (placeholder) v += " {n}";
  // About 1 value in 25 gets quotes and 1 in 30 a newline, so the writer and checker meet escapes.
  if (rng() % 25 == 0) v += " \"quoted\"";
  if (rng() % 30 == 0) v += "\nsecond line";
  return v;
}

Pack make_pack(int n) {
  // Fixed seed, so every benchmark with the same n builds the same pack.
  std::mt19937 rng(20261216);
  Pack p;
  p.texts_json = "{\n";
  p.answer_object = "{";
  for (int i = 0; i < n; ++i) {
    // E.g. i = 1234 gives section6.group1.item1234: 1234 / 200 = 6, and 1234 / 20 = 61, mod 10 is
    // 1.
    std::string key = fmt::format("section{}.group{}.item{}", i / 200, (i / 20) % 10, i);
    // One draw decides the placeholder for both source and answer values, so a key has {n} in both
    // or neither; the texts themselves are drawn separately.
    const bool placeholder = rng() % 10 == 0;
    p.texts_json += i ? ",\n  " : "  ";
    json::append_json_string(p.texts_json, key);
    p.texts_json += ": ";
    json::append_json_string(p.texts_json, value_text(rng, placeholder));
    if (i) p.answer_object += ",";
    json::append_json_string(p.answer_object, key);
    p.answer_object += ":";
    json::append_json_string(p.answer_object, value_text(rng, placeholder));
    p.keys.push_back(std::move(key));
  }
  p.texts_json += "\n}";
  p.answer_object += "}";
  return p;
}

std::string answer_content(const Pack& p, std::string_view shape) {
  const std::string& obj = p.answer_object;
  if (shape == "plain") return "\n  " + obj + "\n ";
  if (shape == "fenced") return "```json\n" + obj + "\n```";
  if (shape == "prose") return "以下是翻译结果，键保持不变：\n\n" + obj + "\n\n如需调整请告诉我。";
  if (shape == "cut_string") {
    auto at = obj.rfind("{n}");
    // Cuts just after the last "{n}", leaving a string open inside a value.
    return obj.substr(0, at + 3);  // inside a value, right after a placeholder
  }
  // cut_member: the last member has its key and colon but no value
  auto last_comma = obj.rfind(",\"");
  // Values contain no commas, so the last comma-quote pair starts the last member; it is replaced
  // by that member's key and colon with no value, then a brace, e.g.
  // ...,"section2.group4.item499":} for n = 500.
  return obj.substr(0, last_comma) + ",\"" + p.keys.back() + "\":}";
}

std::string response_body(std::string_view content) {
  std::string body = R"({"id":"chatcmpl-bench","object":"chat.completion","created":1765000000,"model":"m",)";
  body += R"("choices":[{"index":0,"message":{"role":"assistant","content":)";
  // The content goes in as an escaped JSON string, so the handler must decode it before extracting
  // the object.
  json::append_json_string(body, content);
  body += R"(},"finish_reason":"stop"}],"usage":{"prompt_tokens":1000,"completion_tokens":4096,"total_tokens":5096}})";
  return body;
}

ScriptedResponse canned(const std::string& body) {
  ScriptedResponse r;
  // Content-Length framing with the whole body in one write step.
  r.framing = Framing::kContentLength;
  r.headers = {{"Content-Type", "application/json"}};
  r.steps = {Step::write(body)};
  return r;
}

// "ns_per_key" is shown with the unit "s" by the console: read the number as nanoseconds.
void per_key(benchmark::State& state, int n, std::size_t pack_bytes) {
  // An inverted iteration-invariant rate gives measured time per iteration over n × 1e-9: 2 ms for
  // 2000 keys is 2e-3 / 2e-6 = 1000, i.e. 1000 ns per key. Bytes counted are the source texts'
  // size in every benchmark, even those that handle only the answer.
  state.counters["ns_per_key"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pack_bytes));
}

std::string settings_json(const std::string& base) {
  // Points the only model, "m", at the fake provider's base URL and makes it the default, so
  // ai_translate's request reaches the fake.
  return fmt::format(
      R"({{"models":[{{"modelId":"m","alias":"","apiKey":"sk-bench","apiBaseUrl":"{}","modelName":"m",)"
      R"("inputPricePerMillion":0,"outputPricePerMillion":0,"contextWindowSize":0,"enableAdvancedTokenStats":false}}],)"
      R"("defaultModelId":"m","defaultStmMaxLength":200,"defaultLtmMaxLength":500,"defaultStmMaxCount":5,)"
      R"("defaultConsolidationCycle":5,"language":"zh-CN","theme":"dark","accentColorDark":"#00D4FF",)"
      R"("accentColorLight":"#0099CC","autoSaveEnabled":true,"autoSaveIntervalSeconds":30,"performanceMode":false,)"
      R"("defaultContextHistoryRounds":10,"customPresetModules":[],"hiddenPresetModuleIds":[],"imageGenModels":[],)"
      R"("defaultImageGenModel":""}})",
      base);
}

void AiTranslateCall(benchmark::State& state, std::string shape, int n) {
  const Pack pack = make_pack(n);
  FakeProvider fake;
  // The fake returns this same canned reply to every request.
  fake.answer_always(canned(response_body(answer_content(pack, shape))));
  testing::TestApp app;
  // Without these settings the handler has no model to call, so the benchmark stops with an error
  // instead of timing failures.
  if (!app.invoke("update_settings", {{"settingsJson", settings_json(fake.base_url())}}).ok) {
    state.SkipWithError("settings");
    return;
  }
  const nlohmann::json args = {{"textsJson", pack.texts_json}, {"targetLang", "fr"}};
  for (auto _ : state) {
    // Each iteration runs the whole handler through the app's bridge, transport included.
    auto r = app.invoke("ai_translate", args);
    if (!r.ok) state.SkipWithError(r.body.c_str());
  }
  per_key(state, n, pack.texts_json.size());
}

void TransportOnly(benchmark::State& state, std::string shape, int n) {
  const Pack pack = make_pack(n);
  FakeProvider fake;
  fake.answer_always(canned(response_body(answer_content(pack, shape))));
  const std::string url = services::build_chat_completions_url(fake.base_url());
  // URL and request body are built once outside the loop, so only the post and reading the reply
  // are timed.
  const std::string body = build_translation_body("m", build_translation_prompt("fr", pack.texts_json));
  for (auto _ : state) {
    auto r = services::post_model_request({url, "sk-bench", body});
    benchmark::DoNotOptimize(r.body.data());
  }
  per_key(state, n, pack.texts_json.size());
}

void LocalStages(benchmark::State& state, std::string shape, int n) {
  const Pack pack = make_pack(n);
  const std::string response = response_body(answer_content(pack, shape));
  for (auto _ : state) {
    // The handler's local steps in order: check the source texts, build the request body, parse
    // the reply, take the message content, extract the JSON object, then keep it if it checks or
    // else try to repair it.
    if (!json::check_syntax(pack.texts_json)) state.SkipWithError("texts");
    std::string body = build_translation_body("m", build_translation_prompt("fr", pack.texts_json));
    benchmark::DoNotOptimize(body.data());
    auto doc = json::parse_document(response);
    const std::string& content = (*doc)["choices"][0]["message"]["content"].get_ref<const std::string&>();
    auto extracted = services::extract_json_from_ai_reply(content);
    std::string result;
    // The cut shapes leave the extracted text unbalanced, so they take the repair branch; text
    // that checks out is kept as is.
    if (json::check_syntax(*extracted)) {
      result.assign(*extracted);
    } else if (auto repaired = services::repair_truncated_json(*extracted)) {
      result = std::move(*repaired);
    } else {
      state.SkipWithError("unrepairable");
    }
    benchmark::DoNotOptimize(result.data());
  }
  per_key(state, n, pack.texts_json.size());
}

void CacheWrite(benchmark::State& state, int n) {
  const Pack pack = make_pack(n);
  testing::TempDir dir;
  const std::string path = dir / "fr.json";
  for (auto _ : state) {
    // Rewrites the same file each iteration with the compact answer object.
    if (!replace_file_durably(path, pack.answer_object)) state.SkipWithError("write");
  }
  per_key(state, n, pack.texts_json.size());
}

void SyntaxCheck(benchmark::State& state, int n) {
  const Pack pack = make_pack(n);
  // The baseline: one syntax check of the compact answer object.
  for (auto _ : state) benchmark::DoNotOptimize(json::check_syntax(pack.answer_object));
  per_key(state, n, pack.texts_json.size());
}

// Keeps each benchmark's real time per iteration, in ns, by its registered name, for the summary:
// the median of a repeated benchmark, the single run of any other.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Failed runs are dropped, so summary treats them as not run.
      if (run.error_occurred) continue;
      // Repeated benchmarks report only aggregates, of which only the median is kept; single-run
      // ones report one plain run.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      ns[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e3;  // runs are in µs
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns;
};

void summary(const Collector& c) {
  auto at = [&](const std::string& name) {
    auto it = c.ns.find(name);
    return it != c.ns.end() ? it->second : std::nan("");  // not run: the ratio reads "missed"
  };
  auto line = [](std::string_view what, double ratio, double target) {
    std::printf("%-58s %6.2f  (target <= %.2f) %s\n", std::string(what).c_str(), ratio, target,
                ratio <= target ? "met" : "missed");
  };
  // Local cost per key is the whole call minus the transport alone, over the key count: 5,000,000
  // ns and 3,000,000 ns at 2000 keys give 1000 ns per key.
  auto local_per_key = [&](const std::string& shape, int n) {
    return (at(fmt::format("AiTranslateCall/{}/{}", shape, n)) - at(fmt::format("TransportOnly/{}/{}", shape, n))) / n;
  };
  std::printf("\n");
  for (const char* shape : kShapes) {
    const double call = at(fmt::format("AiTranslateCall/{}/2000", shape));
    // Share of the call spent locally, local per key × 2000 over the call: 1000 × 2000 / 5,000,000
    // = 40%.
    std::printf("%-11s call %.0f ns/key at 2000 keys; local %.0f ns/key (%.0f%% of the call)\n", shape, call / 2000,
                local_per_key(shape, 2000), 100.0 * local_per_key(shape, 2000) * 2000 / call);
    // Linearity: per-key cost at 8000 keys over per-key cost at 2000; 1.25 allows 25% growth when
    // the keys quadruple.
    line(fmt::format("{}: LocalStages per key 8000/2000", shape),
         at(fmt::format("LocalStages/{}/8000", shape)) / 8000 / (at(fmt::format("LocalStages/{}/2000", shape)) / 2000),
         1.25);
    line(fmt::format("{}: call's local cost per key 8000/2000", shape),
         local_per_key(shape, 8000) / local_per_key(shape, 2000), 1.25);
    const bool cut = std::string_view(shape).starts_with("cut");
    // Cut shapes also go through repair, so their baseline target is 20 instead of 10.
    line(fmt::format("{}: LocalStages / SyntaxCheck at 2000", shape),
         at(fmt::format("LocalStages/{}/2000", shape)) / at("SyntaxCheck/2000"), cut ? 20.0 : 10.0);
  }
}

void print_file_system() {
  // Probes a fresh temporary folder, the kind CacheWrite writes into, and names its file system.
  testing::TempDir dir;
  const std::string fs = bench::file_system_name(dir.path());
  std::printf("CacheWrite folder %s: file system %s%s\n", dir.path().c_str(), fs.c_str(),
              fs == "tmpfs" ? " (fsync does nothing)" : "");
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  tune_allocator();  // as the program does at start
  // Each shape and size gets a call, transport and local-stage benchmark, named shape/size so
  // summary can find them.
  for (const char* shape : kShapes) {
    for (int n : kSizes) {
      benchmark::RegisterBenchmark(fmt::format("AiTranslateCall/{}/{}", shape, n).c_str(), AiTranslateCall, shape, n)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(fmt::format("TransportOnly/{}/{}", shape, n).c_str(), TransportOnly, shape, n)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
      // LocalStages and SyntaxCheck repeat five times after a short warm-up and report only
      // aggregates, so summary uses their medians for the linearity and baseline ratios.
      benchmark::RegisterBenchmark(fmt::format("LocalStages/{}/{}", shape, n).c_str(), LocalStages, shape, n)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->MinWarmUpTime(0.1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  for (int n : kSizes) {
    benchmark::RegisterBenchmark(fmt::format("CacheWrite/{}", n).c_str(), CacheWrite, n)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(fmt::format("SyntaxCheck/{}", n).c_str(), SyntaxCheck, n)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinWarmUpTime(0.1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  print_file_system();
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // Reads the times the collector kept once every run is done.
  summary(collector);
  benchmark::Shutdown();
  return 0;
}
