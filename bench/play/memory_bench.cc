// The memory commands' routines as a task runs them (lock, statements, reply text), on databases
// made by the real set-up in temporary data roots, start-up pragmas unchanged. The main database:
// card A with 10,000 memories (6 short-term, the rest alternating long-term and core), B with
// 1,000 and C with 100 made the same way, D with 10,000 short-term rows, 100 more cards with 1,000
// memories each, and 10,000 messages and token rows on A. A second database holds only C.
// Ratios are timed inside one benchmark's loop and reported as counters; nothing is asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench/support/bench_root.h"
#include "commands/memory.h"
#include "core/logger.h"
#include "core/setup.h"
#include "core/state.h"
#include "core/state_registry.h"
#include "db/card_index.h"
#include "db/query.h"
#include "db/sqlite.h"
#include "db/transaction.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

template <class T>
T must(std::expected<T, std::string> r) {
  if (!r) {
    std::fprintf(stderr, "bench fill failed: %s\n", r.error().c_str());
    std::abort();
  }
  if constexpr (!std::is_void_v<T>) return std::move(*r);
}

// One data root made by run_setup.
struct Database : bench::BenchDataRoot {
  int stamp = 0;  // next created_at second

  std::string next_time() { return fmt::format("2026-01-01T00:00:00.{:09}+00:00", ++stamp); }

  void exec(sqlite3* conn, std::string_view sql, db::Params params) { must(db::execute(conn, sql, "fill", params)); }

  // `count` memories: `stm` short-term first, the rest alternating long-term and core.
  void add_card(sqlite3* conn, const std::string& card, int count, int stm) {
    must(db::upsert_card_index(conn, card, "卡片", "t", "t", 0));
    for (int i = 0; i < count; ++i) {
      const char* type = i < stm ? "stm" : (i - stm) % 2 == 0 ? "ltm" : "cm";
      add_memory(conn, card, type, i);
    }
  }
  void add_memory(sqlite3* conn, const std::string& card, const char* type, int i) {
    const std::string id = fmt::format("{}-{}-{}", card, type, stamp);
    exec(conn,
         "INSERT INTO memories (id, card_id, memory_type, content, consolidated_from, promoted_from, created_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
         {id, card, type, fmt::format("第{}条记忆：主角在山中遇见了一条沉睡的龙。", i),
          std::string_view(type) == "ltm" ? std::string_view(R"(["a","b","c"])") : std::string_view(),
          std::string_view(type) == "cm" ? std::string_view("ltm-x") : std::string_view(), next_time()});
  }

  template <class Fill>
  void fill(Fill&& body) {
    auto guard = must(db->lock());
    auto tx = must(db::Transaction::begin(guard.conn()));
    body(guard.conn());
    must(tx.commit());
  }
};

Database& full() {
  static Database* d = [] {
    auto* d = new Database();
    d->fill([&](sqlite3* conn) {
      d->add_card(conn, "A", 10'000, 6);
      d->add_card(conn, "B", 1'000, 6);
      d->add_card(conn, "C", 100, 6);
      d->add_card(conn, "D", 10'000, 10'000);
      for (int c = 0; c < 100; ++c) d->add_card(conn, fmt::format("other-{}", c), 1'000, 6);
      for (int i = 0; i < 10'000; ++i) {
        const std::string id = fmt::format("msg-{}", i);
        d->exec(
            conn,
            "INSERT INTO chat_messages (message_id, card_id, role, content, created_at) VALUES (?1, 'A', ?2, ?3, ?4)",
            {id, i % 2 == 0 ? "user" : "assistant", "你好，旅行者。", d->next_time()});
        d->exec(conn,
                "INSERT INTO token_usage (card_id, message_id, model_id, input_tokens, output_tokens, created_at) "
                "VALUES ('A', ?1, 'm', 100, 50, ?2)",
                {id, d->next_time()});
      }
    });
    return d;
  }();
  return *d;
}

Database& alone() {
  static Database* d = [] {
    auto* d = new Database();
    d->fill([&](sqlite3* conn) { d->add_card(conn, "C", 100, 6); });
    return d;
  }();
  return *d;
}

double seconds_of(const auto& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One consolidation (cycle 5, no cut), then the card restored: three short-term rows back, the
// new long-term entry gone.
double consolidate_once(Database& d, const std::string& card) {
  std::string id;
  const double t = seconds_of([&] { id = must(consolidate_stm(*d.db, card, 5, -1)); });
  d.fill([&](sqlite3* conn) {
    for (int i = 0; i < 3; ++i) d.add_memory(conn, card, "stm", i);
    d.exec(conn, "DELETE FROM memories WHERE id = ?1", {id});
  });
  return t;
}

// /10000 on A, /100 on C; `ratio` is A over C, both timed in this loop.
void BM_ConsolidateStm(benchmark::State& state) {
  Database& d = full();
  const std::string card = state.range(0) == 10'000 ? "A" : "C";
  double t = 0, t_c = 0;
  for (auto _ : state) {
    const double once = consolidate_once(d, card);
    state.SetIterationTime(once);
    t += once;
    t_c += consolidate_once(d, "C");
  }
  state.counters["ratio"] = t / t_c;
}
BENCHMARK(BM_ConsolidateStm)
    ->Name("ConsolidateStm")
    ->Arg(10'000)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ConsolidateStmHeavy(benchmark::State& state) {
  Database& d = full();
  for (auto _ : state) state.SetIterationTime(consolidate_once(d, "D"));
}
BENCHMARK(BM_ConsolidateStmHeavy)->Name("ConsolidateStm/stm-heavy")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetMemoriesAlone(benchmark::State& state) {
  Database& d = alone();
  for (auto _ : state) benchmark::DoNotOptimize(must(get_memories(*d.db, "C")));
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_GetMemoriesAlone)->Name("GetMemoriesAlone/100")->Unit(benchmark::kMicrosecond);

// Counters: `ns_per_entry`; /100 `ratio_alone` (C here over C alone); /10000 `ratio_c` (A over C)
// and `per_entry_ratio_b` (A's cost per entry over B's). Baselines are timed in this loop.
void BM_GetMemories(benchmark::State& state) {
  Database& d = full();
  const int entries = static_cast<int>(state.range(0));
  const std::string card = entries == 10'000 ? "A" : entries == 1'000 ? "B" : "C";
  double t = 0, t_c = 0, t_b = 0, t_alone = 0;
  for (auto _ : state) {
    const double once = seconds_of([&] { benchmark::DoNotOptimize(must(get_memories(*d.db, card))); });
    state.SetIterationTime(once);
    t += once;
    if (entries == 100) t_alone += seconds_of([&] { benchmark::DoNotOptimize(must(get_memories(*alone().db, "C"))); });
    if (entries == 10'000) {
      t_c += seconds_of([&] { benchmark::DoNotOptimize(must(get_memories(*d.db, "C"))); });
      t_b += seconds_of([&] { benchmark::DoNotOptimize(must(get_memories(*d.db, "B"))); });
    }
  }
  state.SetItemsProcessed(state.iterations() * entries);
  state.counters["ns_per_entry"] = t * 1e9 / (static_cast<double>(state.iterations()) * entries);
  if (entries == 100) state.counters["ratio_alone"] = t / t_alone;
  if (entries == 10'000) {
    state.counters["ratio_c"] = t / t_c;
    state.counters["per_entry_ratio_b"] = (t / 10'000) / (t_b / 1'000);
  }
}
BENCHMARK(BM_GetMemories)
    ->Name("GetMemories")
    ->Arg(100)
    ->Arg(1'000)
    ->Arg(10'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
