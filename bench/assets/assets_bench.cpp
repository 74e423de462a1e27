// The asset commands and card transfer through the in-process bridge, with the live-heap peak of
// each call, against the targets: upload and get of a 15 MiB video at most 4x its size in heap;
// export at most 4x and import at most 3x the file I/O they cannot avoid (ratio of medians).
//
// This binary replaces the global operator new/delete to count live heap bytes across threads.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/support/bench_app.h"
#include "core/allocator.h"
#include "core/channel.h"
#include "core/durable_file.h"
#include "core/router.h"
#include "core/setup.h"
#include "core/state_registry.h"
#include "core/time_source.h"
#include "json/document.h"
#include "models/card_records.h"
#include "services/card_files.h"
#include "tests/support/payload.h"
#include "tests/support/pinned_clock.h"
#include "util/base64.h"

// ---- live heap accounting -------------------------------------------------------------------

namespace {
// Bytes held by blocks from the replaced operator new, measured with malloc_usable_size so each
// block adds and later removes the same amount.
std::atomic<std::int64_t> g_live{0};
// Highest g_live seen since invoke last reset it to the then-live total; a compare-and-swap loop
// updates it, so allocations on other threads can only raise it.
std::atomic<std::int64_t> g_peak{0};

// Alignments above max_align_t go to aligned_alloc, whose size must be a multiple of the
// alignment, so n is rounded up: n = 100 with align 64 gives (100 + 63) / 64 * 64 = 128. Other
// requests use malloc, with 0 raised to 1 so each new returns a distinct non-null block.
void* counted_alloc(std::size_t n, std::size_t align = 0) {
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  // fetch_add returns the total before this block, so adding the usable size again gives the total
  // including it; usable size can exceed n, and free subtracts the same figure, so balanced calls
  // bring live back to its start.
  std::int64_t live = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                      static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  // compare_exchange_weak reloads peak on failure, so the loop ends once this total is stored or
  // another thread has stored a higher one; spurious failures just retry.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

void counted_free(void* p) {
  // A delete of null must not reduce the count.
  if (p == nullptr) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

// Every plain and aligned form of new, scalar and array, goes through counted_alloc, so
// allocations anywhere in the process are counted.
void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_alloc(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_alloc(n, static_cast<std::size_t>(a)); }
// The sized forms ignore the size argument, because the count uses the block's usable size,
// matching what counted_alloc added.
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }

namespace velmora {
namespace {

// 1,048,576 bytes.
constexpr std::size_t kMiB = 1 << 20;

// One data root with set-up done, shared by every benchmark of the binary.
struct Bench : bench::BenchApp {
  Bench() : BenchApp("velmora-assets-bench", &clock) {}

  // One call from its arguments text to the reply; `peak` gets the call's live-heap high-water
  // mark above what was live when it started.
  std::string invoke(const char* command, const std::string& args_text, std::int64_t* peak = nullptr) {
    // Peak is reset to the live total at entry, so *peak is only what this call adds on top: live
    // 30 MiB at start and 70 MiB at the high point gives 40 MiB. Parsing the arguments comes after
    // the reset, so the parsed document holding the base64 text counts toward the peak.
    const std::int64_t start = g_live.load();
    g_peak.store(start);
    auto args = json::parse_document(args_text);
    if (!args) std::abort();
    Delivery answer = BenchApp::invoke(command, std::move(*args));
    // Read before the reply is checked; a failed call prints its body and aborts the whole binary
    // instead of skipping one benchmark.
    if (peak != nullptr) *peak = g_peak.load() - start;
    if (answer.kind != Delivery::Kind::kOk) {
      std::fprintf(stderr, "%s failed: %s\n", command, answer.body.c_str());
      std::abort();
    }
    return std::move(answer.body);
  }

  // Timestamps written during the run come from this pinned clock, not the wall clock.
  static inline testing::PinnedClock clock{1'735'787'045};
};

// Heap-allocated on first use so no static destructor runs on it after main's explicit delete.
Bench& shared_bench() {
  static Bench* b = new Bench;  // removed in main
  return *b;
}

const std::string& video() {
  // 15 × 1,048,576 = 15,728,640 bytes from seed 1, built once; being static, its buffer is live
  // before any measured call, so it sits in the baseline rather than the peak.
  static const std::string bytes = testing::payload(15'728'640, 1);
  return bytes;
}

std::string upload_args(const std::string& card_id, std::string_view bytes, const char* mime) {
  // The file travels base64-encoded inside the JSON arguments: 15,728,640 bytes become 4 ×
  // 5,242,880 = 20,971,520 characters, so the parsed copy of that text alone is about 1.33x of the
  // 4x budget.
  return fmt::format(R"({{"cardId":"{}","fileData":"{}","fileName":"f","mimeType":"{}","tags":[]}})", card_id,
                     util::base64::encode(bytes), mime);
}

// Per-benchmark samples (seconds per iteration) and peaks, summarised after the run.
std::map<std::string, std::vector<double>> g_samples;
// Peak live heap of each benchmark as a multiple of its input bytes.
std::map<std::string, double> g_peak_x;

// Takes a copy so sorting leaves the samples as recorded; for an even count it returns the upper
// middle, e.g. {3, 1, 2, 4} sorts to 1 2 3 4 and gives 3. An empty set gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
void timed(benchmark::State& state, const char* name, F&& body) {
  // Only body is timed and reported as manual time, so whatever the loop does after it (clean-up,
  // parsing the reply) is left out; each sample is also kept by name for the medians in
  // print_targets.
  auto t0 = std::chrono::steady_clock::now();
  body();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.SetIterationTime(s);
  g_samples[name].push_back(s);
}

// Filled by the two base64 benchmarks and compared with 1 GiB/s at the end.
std::map<std::string, double> g_rate;  // bytes per second

void Base64Decode(benchmark::State& state) {
  const std::string text = util::base64::encode(video());
  for (auto _ : state) timed(state, "Base64Decode", [&] { benchmark::DoNotOptimize(util::base64::decode(text)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // Input text bytes per second from the median sample: 20,971,520 bytes at a median of 10 ms
  // gives about 2.1e9 B/s.
  g_rate["Base64Decode"] = static_cast<double>(text.size()) / median(g_samples["Base64Decode"]);
}
BENCHMARK(Base64Decode)->UseManualTime()->Unit(benchmark::kMillisecond);

void Base64Encode(benchmark::State& state) {
  std::size_t produced = 0;
  for (auto _ : state) {
    timed(state, "Base64Encode", [&] {
      std::string text = util::base64::encode(video());
      // The rate counts the encoded text produced, not the 15 MiB input.
      produced = text.size();
      benchmark::DoNotOptimize(text);
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * produced));
  g_rate["Base64Encode"] = static_cast<double>(produced) / median(g_samples["Base64Encode"]);
}
BENCHMARK(Base64Encode)->UseManualTime()->Unit(benchmark::kMillisecond);

void UploadAsset(benchmark::State& state) {
  Bench& b = shared_bench();
  const std::string args = upload_args("bench-upload", video(), "video/mp4");
  std::int64_t peak = 0;
  for (auto _ : state) {
    timed(state, "UploadAsset", [&] { benchmark::DoNotOptimize(b.invoke("upload_asset", args, &peak)); });
    // Deleting the card's asset folder makes each upload start with nothing stored for it.
    std::filesystem::remove_all(b.root + "/assets/bench-upload");  // not timed (manual time)
  }
  // peak holds the last iteration's value only, since each invoke overwrites it; a 45 MiB peak
  // over the 15 MiB file gives 3.0.
  double x = static_cast<double>(peak) / static_cast<double>(video().size());
  state.counters["peak_x_file"] = x;
  g_peak_x["UploadAsset"] = x;
}
BENCHMARK(UploadAsset)->UseManualTime()->Unit(benchmark::kMillisecond);

void GetAsset(benchmark::State& state) {
  Bench& b = shared_bench();
  // Uploaded once before the loop, with no peak taken, leaving one asset to read back in every
  // iteration.
  std::string reply = b.invoke("upload_asset", upload_args("bench-get", video(), "video/mp4"));
  // The reply is a JSON string whose content is itself JSON text, so it is parsed twice: the outer
  // parse yields the string, the inner one the asset object with its assetId.
  auto asset = json::parse_document(*json::parse_document(reply)->get_ptr<std::string*>());
  const std::string args =
      fmt::format(R"({{"cardId":"bench-get","assetId":"{}"}})", (*asset)["assetId"].get<std::string>());
  std::int64_t peak = 0;
  for (auto _ : state) {
    timed(state, "GetAsset", [&] { benchmark::DoNotOptimize(b.invoke("get_asset", args, &peak)); });
  }
  double x = static_cast<double>(peak) / static_cast<double>(video().size());
  state.counters["peak_x_file"] = x;
  g_peak_x["GetAsset"] = x;
}
BENCHMARK(GetAsset)->UseManualTime()->Unit(benchmark::kMillisecond);

// A card holding 20 MiB of assets: a 12 MiB video, a 4 MiB audio file and two 2 MiB images.
struct TransferCard {
  // Set-up, once: a new card file, then four uploads through the bridge with seeds 10 to 13 so no
  // two files share content; total ends at 12 + 4 + 2 + 2 = 20 MiB, 20,971,520 bytes.
  TransferCard() {
    Bench& b = shared_bench();
    RpCard card = services::new_rp_card("Bench card");
    id = card.card_id;
    if (!services::write_card_file(card)) std::abort();
    const std::pair<std::size_t, const char*> files[] = {
        {12 * kMiB, "video/mp4"}, {4 * kMiB, "audio/ogg"}, {2 * kMiB, "image/png"}, {2 * kMiB, "image/jpeg"}};
    std::uint64_t seed = 10;
    for (const auto& [size, mime] : files) {
      std::string bytes = testing::payload(size, seed++);
      b.invoke("upload_asset", upload_args(id, bytes, mime));
      // Keeps the raw bytes so ImportFloor can write them without reading them back.
      asset_bytes.push_back(std::move(bytes));
      total += size;
    }
    // Every entry of the card's asset folder except metadata.json counts as a stored asset file,
    // the reads ExportFloor repeats.
    for (const auto& entry : std::filesystem::directory_iterator(b.root + "/assets/" + id)) {
      if (entry.path().filename() != "metadata.json") asset_paths.push_back(entry.path().string());
    }
    // One export made at set-up: its path is ImportCard's input and its text is what ExportFloor
    // writes.
    export_path =
        *json::parse_document(b.invoke("export_card", fmt::format(R"({{"cardId":"{}","includeHistory":false}})", id)))
             ->get_ptr<std::string*>();
    export_text = *read_whole_file(export_path);
  }
  std::string id;
  std::vector<std::string> asset_bytes;
  std::vector<std::string> asset_paths;
  std::size_t total = 0;
  std::string export_path;
  std::string export_text;
};

TransferCard& transfer_card() {
  // Built by whichever transfer benchmark runs first, before its timed loop, so set-up is in no
  // sample.
  static TransferCard* card = new TransferCard;
  return *card;
}

void ExportCard(benchmark::State& state) {
  Bench& b = shared_bench();
  TransferCard& card = transfer_card();
  const std::string args = fmt::format(R"({{"cardId":"{}","includeHistory":false}})", card.id);
  // No peak taken; only the timing feeds the export ratio.
  for (auto _ : state) timed(state, "ExportCard", [&] { benchmark::DoNotOptimize(b.invoke("export_card", args)); });
}
BENCHMARK(ExportCard)->UseManualTime()->Unit(benchmark::kMillisecond);

void ExportFloor(benchmark::State& state) {
  TransferCard& card = transfer_card();
  const std::string target = shared_bench().root + "/exports/floor.json";
  for (auto _ : state) {
    timed(state, "ExportFloor", [&] {
      // The I/O an export can't avoid: read each asset file, then write the export's text once,
      // truncating the previous iteration's file.
      for (const auto& path : card.asset_paths) benchmark::DoNotOptimize(read_whole_file(path));
      int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      benchmark::DoNotOptimize(::write(fd, card.export_text.data(), card.export_text.size()));
      ::close(fd);
    });
  }
}
BENCHMARK(ExportFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void ImportCard(benchmark::State& state) {
  Bench& b = shared_bench();
  TransferCard& card = transfer_card();
  const std::string args = fmt::format(R"({{"filePath":"{}"}})", card.export_path);
  std::int64_t peak = 0;
  for (auto _ : state) {
    std::string reply;
    // Only the import is timed; the reply carries the imported card as JSON text, whose id names
    // the card file and asset folder removed afterward, so each iteration imports into the same
    // library state.
    timed(state, "ImportCard", [&] { reply = b.invoke("import_card", args, &peak); });
    auto imported = card_records_from_json<RpCard>(*json::parse_document(reply)->get_ptr<std::string*>());
    std::filesystem::remove(b.root + "/cards/" + imported->card_id + ".rp-card.json");
    std::filesystem::remove_all(b.root + "/assets/" + imported->card_id);
  }
  // Peak over the 20 MiB of asset bytes, not over the export file's size.
  double x = static_cast<double>(peak) / static_cast<double>(card.total);
  state.counters["peak_x_assets"] = x;
  g_peak_x["ImportCard"] = x;
}
BENCHMARK(ImportCard)->UseManualTime()->Unit(benchmark::kMillisecond);

void ImportFloor(benchmark::State& state) {
  Bench& b = shared_bench();
  TransferCard& card = transfer_card();
  // The stored card is parsed and rendered pretty, so the floor writes card text of the same form
  // the library stores.
  auto parsed = card_records_from_json<RpCard>(*read_whole_file(b.root + "/cards/" + card.id + ".rp-card.json"));
  const std::string card_text = card_to_pretty_json(*parsed);
  const std::string metadata = *read_whole_file(b.root + "/assets/" + card.id + "/metadata.json");
  const std::string folder = b.root + "/floor";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    // The import's floor: read the export file once, then write the card text, each asset's bytes
    // and the metadata to separate files, each with the third argument true.
    timed(state, "ImportFloor", [&] {
      benchmark::DoNotOptimize(read_whole_file(card.export_path));
      int n = 0;
      if (!write_whole_file(folder + "/card", card_text, true)) std::abort();
      for (const auto& bytes : card.asset_bytes)
        if (!write_whole_file(folder + "/asset" + std::to_string(n++), bytes, true)) std::abort();
      if (!write_whole_file(folder + "/metadata", metadata, true)) std::abort();
    });
    // Emptying the folder outside the timed body keeps every iteration writing new files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
}
BENCHMARK(ImportFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void print_targets() {
  auto verdict = [](bool met) { return met ? "met" : "missed"; };
  for (const auto& [name, rate] : g_rate) {
    // Divides by 2^30: 2,147,483,648 B/s prints 2.00.
    double gib = rate / static_cast<double>(1u << 30);
    std::printf("target %s %.2f GiB/s >= 1 GiB/s: %s\n", name.c_str(), gib, verdict(gib >= 1));
  }
  auto upload = g_peak_x.find("UploadAsset");
  auto get = g_peak_x.find("GetAsset");
  if (upload != g_peak_x.end())
    std::printf("target UploadAsset peak heap %.2fx file <= 4x: %s\n", upload->second, verdict(upload->second <= 4));
  if (get != g_peak_x.end())
    std::printf("target GetAsset peak heap %.2fx file <= 4x: %s\n", get->second, verdict(get->second <= 4));
  // Medians over medians; a missing side has median 0, so each ratio prints only when both sample
  // sets are non-empty.
  double export_ratio = median(g_samples["ExportCard"]) / median(g_samples["ExportFloor"]);
  double import_ratio = median(g_samples["ImportCard"]) / median(g_samples["ImportFloor"]);
  if (!g_samples["ExportCard"].empty() && !g_samples["ExportFloor"].empty())
    std::printf("target ExportCard %.2fx floor <= 4x: %s\n", export_ratio, verdict(export_ratio <= 4));
  // On tmpfs the import ratio is printed but not judged.
  const bool tmpfs = bench::file_system_name(shared_bench().root) == "tmpfs";
  if (!g_samples["ImportCard"].empty() && !g_samples["ImportFloor"].empty()) {
    if (tmpfs) {
      std::printf("target ImportCard %.2fx floor <= 3x: unjudged (tmpfs: fsync does nothing)\n", import_ratio);
    } else {
      std::printf("target ImportCard %.2fx floor <= 3x: %s\n", import_ratio, verdict(import_ratio <= 3));
    }
  }
  // Printed without a target.
  if (auto imp = g_peak_x.find("ImportCard"); imp != g_peak_x.end())
    std::printf("ImportCard peak heap %.2fx the asset bytes\n", imp->second);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  // Flags are parsed and unknown ones rejected before the shared data root is built.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  velmora::tune_allocator();  // as the program does at start
  // Building the bench here, before any run, puts its set-up allocations in the baseline of every
  // measured call.
  const std::string home = velmora::shared_bench().home;
  const std::string fs_name = velmora::bench::file_system_name(home);
  std::printf("benchmark folder %s on %s%s\n", home.c_str(), fs_name.c_str(),
              fs_name == "tmpfs" ? " (fsync does nothing here)" : "");
  benchmark::RunSpecifiedBenchmarks();
  velmora::print_targets();
  benchmark::Shutdown();
  // The only place the heap-allocated bench is destroyed, after Shutdown.
  delete &velmora::shared_bench();  // clears the clock and removes the folder
  return 0;
}
