// Fuzz target: the card text reader never crashes, reports positions that fit the input, and
// whatever it reads writes back (compact, pretty, document) to an equal card. Any violation aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/document.h"
#include "models/card_records.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The message ends with " at line L column C" and L, C name a place in the text.
void check_position(std::string_view text, std::string_view message) {
  auto at = message.rfind(" at line ");
  check(at != std::string_view::npos, "error without a position");
  unsigned long line = 0, column = 0;
  std::string tail(message.substr(at));
  int used = 0;
  check(std::sscanf(tail.c_str(), " at line %lu column %lu%n", &line, &column, &used) == 2, "position format");
  check(static_cast<std::size_t>(used) == tail.size(), "text after the position");
  check(line >= 1, "line 0");
  std::size_t start = 0;
  for (unsigned long l = 1; l < line; ++l) {
    auto lf = text.find('\n', start);
    check(lf != std::string_view::npos, "line beyond the text");
    start = lf + 1;
  }
  check(start + column <= text.size(), "column beyond the text");
  check(text.substr(start, column).find('\n') == std::string_view::npos, "column beyond the line");
}

}  // namespace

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
