// The card library's two hot paths against the bare work they cannot avoid:
//   save_card of an ~8 MB card   vs  writing the same pretty bytes to two new files with fsync;
//   list_cards over 10,000 cards vs  stepping the bare list statement.
// Prints the ratio of the medians and the file system of the data folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../json/card_generator.h"
#include "bench/support/bench_app.h"
#include "commands/card.h"
#include "core/allocator.h"
#include "core/time_source.h"
#include "db/card_index.h"
#include "db/sqlite.h"
#include "models/card_records.h"
#include "tests/support/pinned_clock.h"

namespace velmora {
namespace {

// One data root with set-up done, shared by every benchmark of the binary.
struct Library : bench::BenchApp {
  Library() : BenchApp("velmora-bench", &clock_ref()) {}

  // Runs one call through the bridge, from its arguments text, and returns the reply JSON.
  std::string invoke(const char* command, const std::string& args_text) {
    return BenchApp::invoke(command, nlohmann::json::parse(args_text)).body;
  }

  // Moved one second per save, so every save writes a new backup.
  static testing::PinnedClock& clock_ref() {
    static testing::PinnedClock clock{1'735'787'045};
    return clock;
  }
  testing::PinnedClock& clock = clock_ref();
};

Library& library() {
  static Library* lib = new Library;  // outlives the benchmarks; removed in main
  return *lib;
}

const RpCard& big_card() {
  static const RpCard card = [] {
    RpCard c = bench::generate_card();
    c.card_id = "bench-card";
    return c;
  }();
  return card;
}

void save_card_handler(benchmark::State& state) {
  Library& lib = library();
  const std::string text = card_records_to_json(big_card());
  for (auto _ : state) {
    lib.clock.advance(1);
    auto reply = save_card(*lib.db, text);
    if (!reply) state.SkipWithError(reply.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void save_card_bridge(benchmark::State& state) {
  Library& lib = library();
  const std::string args = nlohmann::json{{"cardJson", card_records_to_json(big_card())}}.dump();
  for (auto _ : state) {
    lib.clock.advance(1);
    benchmark::DoNotOptimize(lib.invoke("save_card", args));
  }
}

bool write_synced(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// The least a durable save must do: the card file and its backup, each written and synced.
void save_floor(benchmark::State& state) {
  Library& lib = library();
  const std::string pretty = card_to_pretty_json(big_card());
  const std::string a = lib.root + "/cards/floor-a", b = lib.root + "/备份/floor-b";
  for (auto _ : state) {
    if (!write_synced(a, pretty) || !write_synced(b, pretty)) state.SkipWithError("write failed");
    state.PauseTiming();
    ::unlink(a.c_str());
    ::unlink(b.c_str());
    state.ResumeTiming();
  }
}

void seed_index(Library& lib) {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  auto guard = lib.db->lock();
  (void)db::exec_batch(guard->conn(), "BEGIN");
  for (int i = 0; i < 10'000; ++i) {
    std::string name = i % 2 == 0 ? fmt::format("Card number {}", i) : fmt::format("雾港角色卡 第{}号", i);
    std::string saved = fmt::format("2025-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}+00:00", 1 + i % 12, 1 + i % 28, i % 24,
                                    i % 60, (i / 60) % 60, i % 1000);
    (void)db::upsert_card_index(guard->conn(), fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i), name,
                                "2024-01-01T00:00:00+00:00", saved, static_cast<std::uint32_t>(i % 7));
  }
  (void)db::exec_batch(guard->conn(), "COMMIT");
}

void list_cards_bridge(benchmark::State& state) {
  Library& lib = library();
  seed_index(lib);
  std::size_t size = 0;
  for (auto _ : state) size = lib.invoke("list_cards", "{}").size();
  state.counters["reply_bytes"] = static_cast<double>(size);
  state.SetItemsProcessed(state.iterations() * 10'000);
}

// The bare list statement: prepare, step every row, read the four columns without copying.
void list_cards_floor(benchmark::State& state) {
  Library& lib = library();
  seed_index(lib);
  for (auto _ : state) {
    auto guard = lib.db->lock();
    sqlite3_stmt* stmt = nullptr;
    ::sqlite3_prepare_v2(guard->conn(),
                         "SELECT card_id, card_name, created_at, last_saved_at, character_count FROM cards "
                         "ORDER BY last_saved_at DESC",
                         -1, &stmt, nullptr);
    while (::sqlite3_step(stmt) == SQLITE_ROW) {
      benchmark::DoNotOptimize(::sqlite3_column_text(stmt, 0));
      benchmark::DoNotOptimize(::sqlite3_column_text(stmt, 1));
      benchmark::DoNotOptimize(::sqlite3_column_text(stmt, 3));
      benchmark::DoNotOptimize(::sqlite3_column_int64(stmt, 4));
    }
    ::sqlite3_finalize(stmt);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}

constexpr int kRepetitions = 5;
BENCHMARK(save_card_handler)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(save_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(save_card_bridge)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(list_cards_bridge)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(list_cards_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);

// Keeps the median real time of every benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

void print_ratio(const MedianReporter& r, const char* what, const char* run, const char* floor, double target) {
  auto a = r.medians.find(run), b = r.medians.find(floor);
  if (a == r.medians.end() || b == r.medians.end() || b->second <= 0) return;
  std::printf("%s: %s / %s = %.2f (target <= %.1f)\n", what, run, floor, a->second / b->second, target);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  tune_allocator();  // as the program does at start
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::string fs = bench::file_system_name(library().root);
  std::printf("data folder: %s (%s)\n", library().root.c_str(), fs.c_str());
  if (fs == "tmpfs") std::printf("tmpfs: fsync does nothing here, so the save ratio is not judged\n");
  print_ratio(reporter, "save", "save_card_handler", "save_floor", 1.5);
  print_ratio(reporter, "list", "list_cards_bridge", "list_cards_floor", 2.0);
  delete &library();
  benchmark::Shutdown();
  return 0;
}
