// The world-book trigger test: keyword search with memmem and the RE2 path, on 100 KB of mixed
// CJK and ASCII text made from a fixed seed. Ratios are measured inside one benchmark's loop and
// reported as counters; nothing here is asserted.
#include <benchmark/benchmark.h>
#include <string.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/world_book.h"
#include "services/unicode_regex.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Benchmarks world-book keyword matching (match_trigger_keywords in "or" and "and" mode, and the
// test_world_book_trigger command) and unicode_regex_search over synthetic text from fixed seeds,
// so every run sees the same input. mixed_text draws 0-99 per step: below 40 appends one of ten
// CJK characters, 40-49 a space, and the rest a lower-case letter; it stops once the size reaches
// `bytes`, so it can overshoot by part of one character, which the extra 8 reserved bytes cover.
// Texts and keyword lists live in function-local statics shared by all benchmarks. Ratio
// benchmarks time their baseline in the same loop with steady_clock, feed only the main search to
// SetIterationTime, and report the quotient as a counter.
std::string mixed_text(std::size_t bytes, unsigned seed) {
  static const char* const kCjk[] = {"龙", "剑", "山", "水", "风", "云", "的", "是", "在", "人"};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, 99);
  std::string text;
  text.reserve(bytes + 8);
  while (text.size() < bytes) {
    const int r = pick(rng);
    if (r < 40)
      text += kCjk[r % 10];
    else if (r < 50)
      text += ' ';
    else
      text += static_cast<char>('a' + r % 26);
  }
  return text;
}

// `count` keywords of 4-12 lower-case letters, none of which occurs in `text`.
std::vector<std::string> absent_keywords(const std::string& text, int count) {
  // Seed 7 keeps the keyword list identical between runs; the loop keeps drawing until `count`
  // keywords pass the memmem check, so it takes longer as `text` grows.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> length(4, 12), letter(0, 25);
  std::vector<std::string> out;
  while (static_cast<int>(out.size()) < count) {
    std::string k(length(rng), 'a');
    for (char& c : k) c = static_cast<char>('a' + letter(rng));
    if (::memmem(text.data(), text.size(), k.data(), k.size()) == nullptr) out.push_back(std::move(k));
  }
  return out;
}

const std::string& text_100k() {
  static const std::string t = mixed_text(100 * 1024, 42);
  return t;
}
const std::vector<std::string>& absent() {
  // Because mixed_text with seed 42 always appends the same sequence, the 100 KB text is a prefix
  // of this 1 MB one, so these keywords are absent from both texts searched below.
  static const std::vector<std::string> k = absent_keywords(mixed_text(1024 * 1024, 42), 1000);
  return k;
}

double seconds_of(const auto& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool or_search(const std::string& text, const std::vector<std::string>& keywords) {
  // No keyword in absent() can match, so the "or" search cannot stop at an early hit.
  return match_trigger_keywords(text, keywords, "or").value();
}

void BM_KeywordsOr100KB(benchmark::State& state) {
  const std::string& text = text_100k();
  for (auto _ : state) benchmark::DoNotOptimize(or_search(text, absent()));
  // Bytes per iteration are text size times keyword count: 102,400 × 1,000.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * absent().size()));
}
BENCHMARK(BM_KeywordsOr100KB)->Name("KeywordsOr/100KB")->Unit(benchmark::kMillisecond);

// Reports `ratio`: cost per byte on 1 MB over that on 100 KB, both timed in this loop.
void BM_KeywordsOr1MB(benchmark::State& state) {
  const std::string big = mixed_text(1024 * 1024, 42);
  const std::string& small = text_100k();
  double t_big = 0, t_small = 0;
  for (auto _ : state) {
    const double once = seconds_of([&] { benchmark::DoNotOptimize(or_search(big, absent())); });
    // Only the 1 MB search sets the reported time; the 100 KB search is the baseline.
    state.SetIterationTime(once);
    t_big += once;
    t_small += seconds_of([&] { benchmark::DoNotOptimize(or_search(small, absent())); });
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(big.size() * absent().size()));
  // Per-byte cost ratio: a result near 1.0 means the search cost grows linearly with text length.
  state.counters["ratio"] = (t_big / big.size()) / (t_small / small.size());
}
BENCHMARK(BM_KeywordsOr1MB)->Name("KeywordsOr/1MB")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeywordsAnd100KB(benchmark::State& state) {
  const std::string& text = text_100k();
  std::vector<std::string> present;
  std::mt19937 rng(3);
  // Start positions lie in the last 2 KB and keywords are at most 12 bytes, so the last one ends
  // no later than the final byte; each keyword is a substring, so all are present, and most lie
  // near the end of the text.
  std::uniform_int_distribution<std::size_t> at(text.size() - 2048, text.size() - 13);
  std::uniform_int_distribution<std::size_t> length(4, 12);
  for (int i = 0; i < 1000; ++i) present.push_back(text.substr(at(rng), length(rng)));
  for (auto _ : state) benchmark::DoNotOptimize(match_trigger_keywords(text, present, "and").value());
}
BENCHMARK(BM_KeywordsAnd100KB)->Name("KeywordsAnd/100KB")->Unit(benchmark::kMillisecond);

// 100 keywords "a…ab" on 100 KB of "a". /10000 reports `ratio` over /1000 per call.
void BM_KeywordsLong(benchmark::State& state) {
  const std::string text(100 * 1024, 'a');
  // Every keyword is n-1 letters 'a' followed by 'b', which never occurs in text made only of 'a'.
  auto keywords_of = [](std::size_t n) { return std::vector<std::string>(100, std::string(n - 1, 'a') + "b"); };
  const auto keywords = keywords_of(static_cast<std::size_t>(state.range(0)));
  // The 1,000-byte keywords are the baseline: for /1000 the ratio is about 1, and for /10000 it
  // shows how the cost grows with keyword length.
  const auto base = keywords_of(1000);
  double t = 0, t_base = 0;
  for (auto _ : state) {
    const double once = seconds_of([&] { benchmark::DoNotOptimize(or_search(text, keywords)); });
    state.SetIterationTime(once);
    t += once;
    t_base += seconds_of([&] { benchmark::DoNotOptimize(or_search(text, base)); });
  }
  state.counters["ratio"] = t / t_base;
}
BENCHMARK(BM_KeywordsLong)->Name("KeywordsLong")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Command(benchmark::State& state) {
  const std::string& text = text_100k();
  // The command takes the keywords as a JSON string, so each call also parses the 1,000-entry
  // list.
  const std::string keywords_json = nlohmann::json(absent()).dump();
  for (auto _ : state) {
    auto fired = test_world_book_trigger({text, keywords_json, "or", false, ""});
    benchmark::DoNotOptimize(fired);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * absent().size()));
}
BENCHMARK(BM_Command)->Name("Command/1000x100KB")->Unit(benchmark::kMillisecond);

// Compile (as given and translated) and search, per call.
void BM_Regex(benchmark::State& state, const char* pattern, bool x_text) {
  // The patterns run on text of 'x' expect a 'y' that never occurs.
  const std::string text = x_text ? std::string(100 * 1024, 'x') : text_100k();
  for (auto _ : state) benchmark::DoNotOptimize(services::unicode_regex_search(text, pattern).value());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_Regex, literal, "zzzq", false)->Name("Regex/literal")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regex, word_dragon, "\\w+龙", false)->Name("Regex/word+dragon")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Regex, nested, "(x+x+)+y", true)->Name("Regex/(x+x+)+y")->Unit(benchmark::kMillisecond);
// Two fixed iterations instead of the library's adaptive count.
BENCHMARK_CAPTURE(BM_Regex, counted, "x{1,1000}y", true)
    ->Name("Regex/x{1,1000}y")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
