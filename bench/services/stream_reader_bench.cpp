// The streamed reply reader (line cutting, the strict line reader, deltas written as "chat-stream"
// payloads into a null event sink) fed a provider-shaped stream in chunks; BM_LineReaderOnly is
// the line cutter alone with a counting hook. Reports bytes per second of stream input (goal ≥ 200
// MB/s for the varied feed), and the linear-cost checks as counters:
// per-byte cost of 100,000 lines against 10,000 lines (goal ≤ 1.25), and of one 1 MiB data line
// against one 64 KiB line, both fed in 4 KiB chunks (goal ≤ 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/channel.h"
#include "services/ai_service.h"
#include "services/sse_lines.h"

namespace {

using velmora::services::ChatReplyReader;
using velmora::services::SseLineReader;
using velmora::services::StreamOutcome;

// Receives every payload, as the bridge's sink would, and drops it.
struct NullSink final : velmora::EventSink {
  std::size_t events = 0;
  void emit(std::string_view, std::string payload) override {
    benchmark::DoNotOptimize(payload.data());
    ++events;
  }
};

// A stream in the shape providers send: ids, model, CJK and ASCII deltas, LF and CRLF endings,
// comment lines, a final usage line and "[DONE]". Fixed seed.
std::string make_stream(std::size_t lines) {
  static constexpr std::string_view kCjk[] = {"你", "好", "世", "界", "的", "是", "在", "了",
                                              "我", "他", "风", "雨", "夜", "剑", "城", "门"};
  static constexpr std::string_view kWords[] = {"the ",   "night ",  "sword ", "gate ",  "rain ",
                                                "walks ", "slowly ", "and ",   "looks ", "back "};
  std::mt19937 rng(20240611);
  std::string out;
  out.reserve(lines * 190);
  for (std::size_t i = 0; i < lines; ++i) {
    if (rng() % 50 == 0) out += ": keep-alive\n\n";
    const std::string_view eol = rng() % 4 == 0 ? "\r\n" : "\n";
    out += "data: {\"id\":\"chatcmpl-9xQ2mZ7LkV\",\"object\":\"chat.completion.chunk\",";
    out += "\"created\":1718000000,\"model\":\"deepseek-chat\",\"choices\":[{\"index\":0,";
    out += "\"delta\":{\"content\":\"";
    const int pieces = 1 + static_cast<int>(rng() % 6);
    for (int p = 0; p < pieces; ++p) {
      out += rng() % 2 ? kCjk[rng() % std::size(kCjk)] : kWords[rng() % std::size(kWords)];
    }
    out += "\"},\"logprobs\":null,\"finish_reason\":null}]}";
    out += eol;
    out += eol;
  }
  out +=
      "data: {\"id\":\"chatcmpl-9xQ2mZ7LkV\",\"choices\":[],\"usage\":{\"prompt_tokens\":1200,"
      "\"completion_tokens\":34000,\"total_tokens\":35200}}\n\n";
  out += "data: [DONE]\n\n";
  return out;
}

const std::string& stream_of(std::size_t lines) {
  static const std::string small = make_stream(10'000);
  static const std::string large = make_stream(100'000);
  return lines == 10'000 ? small : large;
}

// Chunk sizes from 1 B to 16 KiB, pseudo-random with a fixed seed; 0 means "varied".
std::vector<std::size_t> chunk_sizes(std::size_t total, std::size_t fixed) {
  std::vector<std::size_t> sizes;
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> dist(1, 16 * 1024);
  for (std::size_t at = 0; at < total;) {
    const std::size_t n = std::min(fixed ? fixed : dist(rng), total - at);
    sizes.push_back(n);
    at += n;
  }
  return sizes;
}

struct Counts {
  std::size_t payloads = 0;
  std::size_t bytes = 0;
};

// One pass of the line cutter alone over `stream`, cut as `sizes` say.
Counts cut_lines(const std::string& stream, const std::vector<std::size_t>& sizes) {
  Counts counts;
  SseLineReader reader([&counts](std::string_view payload) {
    ++counts.payloads;
    counts.bytes += payload.size();
  });
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    reader.feed(std::string_view(stream).substr(at, n));
    at += n;
  }
  reader.finish();
  return counts;
}

// One pass of the reply reader over `stream`, cut as `sizes` say.
StreamOutcome read_stream(const std::string& stream, const std::vector<std::size_t>& sizes) {
  NullSink sink;
  ChatReplyReader reader(sink);
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    reader.feed(std::string_view(stream).substr(at, n));
    at += n;
  }
  return reader.finish(1000);
}

void run_feed(benchmark::State& state, std::size_t lines, std::size_t fixed_chunk) {
  const std::string& stream = stream_of(lines);
  const std::vector<std::size_t> sizes = chunk_sizes(stream.size(), fixed_chunk);
  for (auto _ : state) benchmark::DoNotOptimize(read_stream(stream, sizes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_StreamVariedChunks(benchmark::State& state) { run_feed(state, 10'000, 0); }
void BM_StreamVariedChunks100k(benchmark::State& state) { run_feed(state, 100'000, 0); }
void BM_StreamFixedChunks(benchmark::State& state) {
  run_feed(state, 10'000, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_StreamVariedChunks);
BENCHMARK(BM_StreamVariedChunks100k);
BENCHMARK(BM_StreamFixedChunks)->Arg(1)->Arg(7)->Arg(16 * 1024);

void BM_LineReaderOnly(benchmark::State& state) {
  const std::string& stream = stream_of(10'000);
  const std::vector<std::size_t> sizes = chunk_sizes(stream.size(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(cut_lines(stream, sizes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_LineReaderOnly);

std::string long_data_line(std::size_t size) {
  std::string line = "data: {\"choices\":[{\"delta\":{\"content\":\"";
  while (line.size() < size - 8) line += "剑x";
  line += "\"}}]}\n";
  return line;
}

// Best-of-several seconds per byte of one reading pass.
double seconds_per_byte(const std::string& stream, const std::vector<std::size_t>& sizes) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read_stream(stream, sizes));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best / static_cast<double>(stream.size());
}

void BM_LinearCost(benchmark::State& state) {
  const std::string& small = stream_of(10'000);
  const std::string& large = stream_of(100'000);
  const std::string line_64k = long_data_line(64 * 1024);
  const std::string line_1m = long_data_line(1024 * 1024);
  double lines_ratio = 0, long_line_ratio = 0;
  for (auto _ : state) {
    lines_ratio =
        seconds_per_byte(large, chunk_sizes(large.size(), 0)) / seconds_per_byte(small, chunk_sizes(small.size(), 0));
    long_line_ratio = seconds_per_byte(line_1m, chunk_sizes(line_1m.size(), 4096)) /
                      seconds_per_byte(line_64k, chunk_sizes(line_64k.size(), 4096));
  }
  state.counters["lines_100k_vs_10k"] = lines_ratio;       // goal ≤ 1.25
  state.counters["line_1MiB_vs_64KiB"] = long_line_ratio;  // goal ≤ 2
}
BENCHMARK(BM_LinearCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
