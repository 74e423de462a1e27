/*
 * Times the model layer's wire JSON on small inputs: parsing one streamed provider chunk, writing
 * a chat delta event, reading and rewriting a two-image list, and formatting six doubles. Byte and
 * item counters turn these into rates per input byte or per value.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "models/chat.h"
#include "models/wire.h"

namespace velmora {
namespace {

// A typical provider chunk: identifiers, one choice with a short delta, no usage.
constexpr std::string_view kChunk =
    R"({"id":"chatcmpl-9x8y7z","object":"chat.completion.chunk","created":1765886400,"model":"gpt-4o-mini",)"
    R"("system_fingerprint":"fp_0123456789","choices":[{"index":0,"delta":{"content":"她转过身，轻声说道：“你来了。”"},)"
    R"("logprobs":null,"finish_reason":null}]})";

void StreamLine(benchmark::State& state) {
  for (auto _ : state) {
    // Parses the same fixed chunk on each iteration; the byte rate is over the chunk's length.
    auto line = sse_response_from_json(kChunk);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kChunk.size()));
}
BENCHMARK(StreamLine);

void DeltaEvent(benchmark::State& state) {
  const ChatStreamEvent event = ChatStreamDelta{.content = "她转过身，轻声说道：\n“你来了。”"};
  for (auto _ : state) {
    auto text = chat_stream_event_to_json(event);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(DeltaEvent);

void ImageListRoundTrip(benchmark::State& state) {
  std::vector<GeneratedImage> images(
      2, GeneratedImage{"7f0c1d9e-4a55-4b7e-9a0b-3c2d1e0f9a8b", std::string(300, 'p'), "openai", "1024x1024",
                        "assets/c/player-generated/i.png", "2026-01-01T00:00:00.123+00:00", R"({"seed":42})"});
  // The text is written once before timing; each iteration reads it back and writes it again, so
  // the rate counts the input text only.
  const std::string text = generated_images_to_json(images);
  for (auto _ : state) {
    auto read = generated_images_from_json(text);
    auto again = generated_images_to_json(*read);
    benchmark::DoNotOptimize(again);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ImageListRoundTrip);

void F64Output(benchmark::State& state) {
  // Mixes integral, small, tiny, large and inexact values such as 0.1 + 0.2; items count each
  // value formatted, six per iteration.
  const double values[] = {3.0, 0.15, 2.5e-7, 1e16, 1234.5678, 0.1 + 0.2};
  for (auto _ : state)
    for (double v : values) {
      auto text = json::write(v);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(values)));
}
BENCHMARK(F64Output);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
