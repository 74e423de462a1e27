// The card text path against nlohmann, RapidJSON and simdjson, all on the same pretty text.
// Reads report input bytes per second, writes output bytes per second. At the end the binary
// prints the ratios and whether each target is met; figures are never checked by a test.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "card_generator.h"
#include "json/document.h"
#include "models/card_records.h"

namespace {

using namespace velmora;

// Built on first use and kept for the process, so every benchmark times the same card and
// generation never falls inside a timed loop.
const RpCard& card() {
  static const RpCard c = bench::generate_card();
  return c;
}
// The pretty text that every read parses; it is made once from card(), so its size is fixed for
// the run.
const std::string& pretty() {
  static const std::string s = card_to_pretty_json(card());
  return s;
}

// Times `op`, which returns the bytes it counts (input for reads, output for writes).
template <class Op>
void measure(benchmark::State& state, Op op) {
  // Each call overwrites bytes, so the count per call must be the same every time; the total is
  // iterations times that count, e.g. 50 iterations of an 8,000,000-byte text report 400,000,000
  // bytes.
  std::size_t bytes = 0;
  for (auto _ : state) bytes = op();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Passes the result to DoNotOptimize so the parse or write is not removed as unused, then hands
// back the byte count for measure.
template <class T>
std::size_t keep(T&& result, std::size_t bytes) {
  benchmark::DoNotOptimize(result);
  return bytes;
}

void typed_read(benchmark::State& state) {
  measure(state, [] { return keep(card_records_from_json<RpCard>(pretty()), pretty().size()); });
}
// Writes count the length of what they produce, not the input text.
void compact_write(benchmark::State& state) {
  measure(state, [] {
    auto s = card_records_to_json(card());
    return keep(s, s.size());
  });
}
void pretty_write(benchmark::State& state) {
  measure(state, [] {
    auto s = card_to_pretty_json(card());
    return keep(s, s.size());
  });
}
void document_build(benchmark::State& state) {
  measure(state, [] { return keep(json::parse_document(pretty()), pretty().size()); });
}
void nlohmann_parse(benchmark::State& state) {
  measure(state, [] { return keep(nlohmann::json::parse(pretty()), pretty().size()); });
}
void rapidjson_parse(benchmark::State& state) {
  measure(state, [&] {
    rapidjson::Document d;
    d.Parse(pretty().data(), pretty().size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON failed");
    return keep(d, pretty().size());
  });
}
void simdjson_parse(benchmark::State& state) {
  // Padding and copying the text happen once, outside the timed loop.
  simdjson::padded_string padded(pretty());
  simdjson::dom::parser parser;  // keeps its buffers between runs
  measure(state, [&] {
    auto doc = parser.parse(padded);
    if (doc.error()) state.SkipWithError("simdjson failed");
    return keep(doc, pretty().size());
  });
}

BENCHMARK(typed_read)->Unit(benchmark::kMillisecond);
BENCHMARK(compact_write)->Unit(benchmark::kMillisecond);
BENCHMARK(pretty_write)->Unit(benchmark::kMillisecond);
BENCHMARK(document_build)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(rapidjson_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(simdjson_parse)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's bytes per second for the summary: the median when repeated.
class Recorder : public benchmark::ConsoleReporter {
 public:
  // The table is colored only when standard output is a terminal.
  Recorder() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  // Prints as usual, then records bytes_per_second for each run without an error; a median
  // aggregate replaces any per-iteration figure and marks the name, so later iteration runs of
  // that name no longer overwrite it, and other aggregates such as the mean are ignored.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it == run.counters.end() || run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median) medians.insert(name);
      if (median || (run.run_type == Run::RT_Iteration && !medians.contains(name))) rates[name] = it->second.value;
    }
  }
  std::map<std::string, double> rates;
  std::set<std::string> medians;
};

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

// Names missing from rates read as 0, which both ratio and target treat as not measured.
void summarise(const std::map<std::string, double>& rates) {
  auto rate = [&](const char* name) {
    auto it = rates.find(name);
    return it == rates.end() ? 0.0 : it->second;
  };
  double typed = rate("typed_read"), compact = rate("compact_write"), pretty_w = rate("pretty_write");
  double build = rate("document_build"), nl = rate("nlohmann_parse"), rj = rate("rapidjson_parse"),
         sj = rate("simdjson_parse");
  // A rate of 0 was not measured (filtered out or failed).
  auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
  std::printf(
      "\nratios: typed read / nlohmann %.2fx, / RapidJSON %.2fx, / simdjson %.2fx; "
      "document build / nlohmann %.2fx\n",
      ratio(typed, nl), ratio(typed, rj), ratio(typed, sj), ratio(build, nl));
  // A target is met when the measured rate reaches want; with either side at 0 it prints not
  // measured, so a missing nlohmann run also voids the two relative targets.
  auto target = [](const char* what, double got, double want) {
    std::printf("  %-42s %s\n", what, got <= 0 || want <= 0 ? "not measured" : got >= want ? "met" : "MISSED");
  };
  std::printf("targets (G = GiB/s):\n");
  target("typed read >= 1 G/s", typed, kGiB);
  target("typed read >= 5x nlohmann::json::parse", typed, 5 * nl);
  target("compact write >= 1.5 G/s", compact, 1.5 * kGiB);
  target("pretty write >= 1.5 G/s", pretty_w, 1.5 * kGiB);
  target("document build >= 2x nlohmann::json::parse", build, 2 * nl);
}

}  // namespace

int main(int argc, char** argv) {
  // The generated card must round-trip before anything is timed.
  auto back = card_records_from_json<RpCard>(pretty());
  // Three checks: the read succeeds, the result equals the generated card, and writing it pretty
  // again reproduces the exact text; any failure exits with 1 before a benchmark runs.
  if (!back || *back != card() || card_to_pretty_json(*back) != pretty()) {
    std::fprintf(stderr, "generated card does not round-trip: %s\n", back ? "different card" : back.error().c_str());
    return 1;
  }
  // Records the text size and the simdjson implementation chosen at run time alongside the
  // results.
  benchmark::AddCustomContext("card pretty bytes", std::to_string(pretty().size()));
  benchmark::AddCustomContext("simdjson implementation", simdjson::get_active_implementation()->name());
  benchmark::Initialize(&argc, argv);
  // Arguments the library does not recognize end the run with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  // Uses the rates the recorder kept, so the summary reflects only benchmarks that ran in this
  // process.
  summarise(recorder.rates);
  return 0;
}
