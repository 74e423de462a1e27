// Query-layer speed on a filled database made by the real set-up in a temporary data root:
// 10,000 index rows; 100 of those cards with 1,000 messages each (200-800 bytes, user and
// assistant alternating, every tenth with two images) and 20 memories per tier.
//
// HistoryPage reports `ratio`, its time per call over a primary-key lookup's, both measured in its
// own loop; the target is at most 20, which only holds while the page query searches
// idx_chat_messages_created_at.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_root.h"
#include "core/setup.h"
#include "core/state.h"
#include "db/card_index.h"
#include "db/memory_queries.h"
#include "db/message_queries.h"
#include "db/transaction.h"
#include "util/clock.h"

namespace velmora {
namespace {

constexpr int kCards = 10'000;
constexpr int kPlayedCards = 100;
constexpr int kMessagesPerCard = 1'000;
constexpr int kMemoriesPerTier = 20;
constexpr std::int64_t kEpoch = 1'767'225'600;  // 2026-01-01T00:00:00Z

std::string card_id(int i) { return fmt::format("card-{:05}", i); }
std::string message_id(int card, int n) { return fmt::format("msg-{:03}-{:04}", card, n); }

void check(const std::expected<void, std::string>& r) {
  if (!r) {
    std::fprintf(stderr, "fill failed: %s\n", r.error().c_str());
    std::abort();
  }
}

// The filled database, made once per run.
struct Fixture : bench::BenchDataRoot {
  std::optional<DbState::Guard> guard;
  sqlite3* conn = nullptr;

  Fixture() {
    guard.emplace(std::move(*db->lock()));
    conn = guard->conn();
    fill();
  }

  void fill() {
    auto tx = db::Transaction::begin(conn);
    check(tx ? std::expected<void, std::string>() : std::unexpected(tx.error()));
    for (int i = 0; i < kCards; ++i)
      check(db::upsert_card_index(conn, card_id(i), "卡片", util::format_rfc3339(kEpoch, 0),
                                  util::format_rfc3339(kEpoch + i, 0), 3));
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> length(200, 800);
    const std::vector<GeneratedImage> images = {
        GeneratedImage{"img-1", "a lighthouse at dusk", "openai", "1024x1024", "assets/x/player-generated/1.png",
                       util::format_rfc3339(kEpoch, 0), std::nullopt},
        GeneratedImage{"img-2", "the same, at dawn", "openai", "1024x1024", "assets/x/player-generated/2.png",
                       util::format_rfc3339(kEpoch, 0), R"({"seed":7})"}};
    for (int c = 0; c < kPlayedCards; ++c) {
      for (int n = 0; n < kMessagesPerCard; ++n) {
        ChatMessage m;
        m.message_id = message_id(c, n);
        m.card_id = card_id(c);
        m.role = n % 2 == 0 ? MessageRole::user : MessageRole::assistant;
        m.content.assign(static_cast<std::size_t>(length(rng)), static_cast<char>('a' + n % 26));
        if (m.role == MessageRole::assistant) m.token_usage = TokenUsage{1200, 300, std::nullopt};
        if (n % 10 == 9) m.generated_images = images;
        m.created_at = util::format_rfc3339(kEpoch + n, static_cast<std::uint32_t>(c) * 1'000'000);
        check(db::insert_chat_message(conn, m));
      }
      for (const char* type : {"stm", "ltm", "cm"})
        for (int k = 0; k < kMemoriesPerTier; ++k) {
          auto id = db::insert_memory(conn, card_id(c), type, std::string(300, 'm'), "source");
          check(id ? std::expected<void, std::string>() : std::unexpected(id.error()));
        }
    }
    check(tx->commit());
  }
};

// Never destroyed, so the connection outlives every benchmark; the folder goes at exit.
Fixture& fixture() {
  static Fixture* f = [] {
    auto* made = new Fixture();
    std::atexit([] { std::filesystem::remove_all(fixture().home); });
    return made;
  }();
  return *f;
}

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

// The baseline: one message by its primary key, the same twelve columns, wrapper and row
// mapping, prepared per call.
void lookup_message(benchmark::State& state, sqlite3* conn, int i) {
  auto row = db::query_optional<ChatMessage>(
      conn,
      "SELECT message_id, card_id, role, content, raw_content, active_character_id, input_tokens, output_tokens, "
      "cached_tokens, created_at, is_edited, generated_images FROM chat_messages WHERE message_id = ?1",
      "查询消息失败", {message_id(i % kPlayedCards, (i * 7919) % kMessagesPerCard)}, db::read_chat_message);
  if (!row || !*row) state.SkipWithError("lookup failed");
  benchmark::DoNotOptimize(row);
}

void PkLookup(benchmark::State& state) {
  sqlite3* conn = fixture().conn;
  int i = 0;
  for (auto _ : state) lookup_message(state, conn, i++);
}

// Interleaves a PkLookup with each page, so that `ratio` compares the two under the same load.
void HistoryPage(benchmark::State& state) {
  sqlite3* conn = fixture().conn;
  double page_ns = 0, pk_ns = 0;
  int i = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto page = db::get_messages_page(conn, card_id(i % kPlayedCards), 50, 0);
    page_ns += since(start);
    if (!page || page->size() != 50) state.SkipWithError("page failed");
    benchmark::DoNotOptimize(page);
    state.PauseTiming();
    start = Clock::now();
    lookup_message(state, conn, i++);
    pk_ns += since(start);
    state.ResumeTiming();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["page_us"] = page_ns / n / 1000;
  state.counters["pk_us"] = pk_ns / n / 1000;
  state.counters["ratio"] = page_ns / pk_ns;  // target: at most 20
}

// Runs `list(i)` per iteration, expecting `rows` rows each time, and reports rows/s.
template <class List>
void time_list(benchmark::State& state, std::size_t rows, List list) {
  int i = 0;
  for (auto _ : state) {
    auto result = list(i++);
    if (!result || result->size() != rows) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(result);
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void CardList(benchmark::State& state) {
  sqlite3* conn = fixture().conn;
  time_list(state, kCards, [&](int) { return db::list_card_index(conn); });
}

void MemoryList(benchmark::State& state) {
  sqlite3* conn = fixture().conn;
  time_list(state, kMemoriesPerTier,
            [&](int i) { return db::list_memories_by_type(conn, card_id(i % kPlayedCards), "ltm"); });
}

// One autocommit insert per message, as the chat commands store them: bound by one WAL sync per
// commit. Never wrap it in a transaction or lower `synchronous` to improve the figure.
void InsertMessage(benchmark::State& state) {
  sqlite3* conn = fixture().conn;
  static int next = 0;
  ChatMessage m;
  m.card_id = card_id(kCards - 1);  // outside the measured 100
  m.role = MessageRole::assistant;
  m.content.assign(500, 'r');
  m.token_usage = TokenUsage{1200, 300, std::nullopt};
  for (auto _ : state) {
    m.message_id = fmt::format("insert-{}", next);
    m.created_at = util::format_rfc3339(kEpoch + next++, 0);
    if (!db::insert_chat_message(conn, m)) state.SkipWithError("insert failed");
  }
  state.counters["inserts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Rates over wall time: an insert mostly waits for its sync.
BENCHMARK(PkLookup)->UseRealTime();
BENCHMARK(HistoryPage)->UseRealTime();
BENCHMARK(CardList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MemoryList)->UseRealTime();
BENCHMARK(InsertMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
