// Base64 codec throughput on the text of a 15 MiB file (the largest video an upload takes).
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "core/base64.h"

namespace {

const std::string& video_bytes() {
  // 15 × 1,048,576 = 15,728,640 bytes made once by a xorshift generator (shifts 13, 7, 17), each
  // byte the low eight bits of the state, so the data is the same on every run.
  static const std::string bytes = [] {
    std::string b(15u << 20, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (auto& c : b) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      c = static_cast<char>(x);
    }
    return b;
  }();
  return bytes;
}

void Base64Decode(benchmark::State& state) {
  const std::string text = velmora::base64::encode(video_bytes());
  for (auto _ : state) {
    auto out = velmora::base64::decode(text);
    benchmark::DoNotOptimize(out);
  }
  // Decode counts the base64 text consumed and encode below counts the text produced, so both
  // rates are in text bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Base64Decode)->Unit(benchmark::kMillisecond);

void Base64Encode(benchmark::State& state) {
  std::size_t produced = 0;
  for (auto _ : state) {
    std::string text = velmora::base64::encode(video_bytes());
    produced = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * produced));
}
BENCHMARK(Base64Encode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
