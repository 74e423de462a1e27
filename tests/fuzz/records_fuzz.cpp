// Fuzz target: the service record readers (settings, asset index, stream line, image list, prompt
// messages) never crash, report positions that fit the input, and whatever they read writes back
// (compact and pretty) to an equal record. Any violation aborts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "models/assets.h"
#include "models/chat.h"
#include "models/settings.h"
#include "models/wire.h"

namespace {

template <class T>
void round_trip(std::string_view text) {
  using velmora::fuzz::check;
  auto record = velmora::json::read<T>(text);
  if (!record) {
    velmora::fuzz::check_position(text, record.error());
    return;
  }
  auto compact = velmora::json::read<T>(velmora::json::write(*record));
  check(compact && *compact == *record, "compact text reads back");
  auto pretty = velmora::json::read<T>(velmora::json::write_pretty(*record));
  check(pretty && *pretty == *record, "pretty text reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<GlobalSettings>(text);
  round_trip<AssetMetadata>(text);
  round_trip<SseResponse>(text);
  round_trip<std::vector<GeneratedImage>>(text);
  round_trip<std::vector<ChatCompletionMessage>>(text);
  return 0;
}
