/*
 * Non-template RpCard writers that forward to json::write_pretty and json::to_value.
 */
#include "models/card_records.h"

namespace velmora {

std::string card_to_pretty_json(const RpCard& card) { return json::write_pretty(card); }

nlohmann::json rp_card_to_value(const RpCard& card) { return json::to_value(card); }

}  // namespace velmora
