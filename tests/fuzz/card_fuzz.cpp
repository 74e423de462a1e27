// Fuzz target: the card text reader never crashes, reports positions that fit the input, and
// whatever it reads writes back (compact, pretty, document) to an equal card. Any violation aborts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "json/document.h"
#include "models/card_records.h"

using velmora::fuzz::check;
using velmora::fuzz::check_position;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmora;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto card = card_records_from_json<RpCard>(text);
  if (!card) {
    check_position(text, card.error());
  } else {
    std::string compact = card_records_to_json(*card);
    auto back = card_records_from_json<RpCard>(compact);
    check(back && *back == *card, "compact text reads back");
    check(card_records_to_json(*back) == compact, "compact text is stable");
    auto pretty = card_records_from_json<RpCard>(card_to_pretty_json(*card));
    check(pretty && *pretty == *card, "pretty text reads back");
    auto value = card_records_from_value<RpCard>(rp_card_to_value(*card));
    check(value && *value == *card, "document reads back");
  }

  auto doc = json::parse_document(text);
  if (!doc) {
    check_position(text, doc.error());
  } else {
    auto again = json::parse_document(json::write_document(*doc));
    check(again && *again == *doc, "document text reads back");
    if (card) {
      auto via_doc = card_records_from_value<RpCard>(std::move(*doc));
      check(via_doc && *via_doc == *card, "document read equals text read");
    }
  }
  return 0;
}
