// The six JSON operations of every card record, plus the two the card library names for RpCard.
//
// Text readers report "{message} at line L column C"; document readers report the bare message.
// Writers cannot fail. Pure functions; safe to call from any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "json/record.h"
#include "models/card.h"

namespace velmora {

template <class R>
concept CardRecord = std::is_same_v<R, RpCard> || std::is_same_v<R, BasePrompt> || std::is_same_v<R, PromptBlock> ||
    std::is_same_v<R, Character> || std::is_same_v<R, PlayerCustomField> || std::is_same_v<R, OutputFormat> ||
    std::is_same_v<R, OutputModule> || std::is_same_v<R, MemorySystem> || std::is_same_v<R, StmConfig> ||
    std::is_same_v<R, LtmConfig> || std::is_same_v<R, CmConfig> || std::is_same_v<R, MemoryLoadConfig> ||
    std::is_same_v<R, WorldBookEntry> || std::is_same_v<R, CustomUI> || std::is_same_v<R, CardSettings> ||
    std::is_same_v<R, CustomVariable>;

// JSON text (object or array form) to the record.
template <CardRecord R>
std::expected<R, std::string> card_records_from_json(std::string_view text) {
  return json::read<R>(text);
}

template <CardRecord R>
std::string card_records_to_json(const R& record) {
  return json::write(record);
}

template <CardRecord R>
std::string card_records_to_pretty_json(const R& record) {
  return json::write_pretty(record);
}

// A document (object or array form) to the record; the document is consumed either way.
template <CardRecord R>
std::expected<R, std::string> card_records_from_value(nlohmann::json&& value) {
  return json::read_value<R>(std::move(value));
}

// A document array (the array form) to the record.
template <CardRecord R>
std::expected<R, std::string> card_records_from_value_array(nlohmann::json&& value) {
  return json::read_value_array<R>(std::move(value));
}

// The record as a document: every key present, none null, u32 as number_unsigned.
template <CardRecord R>
nlohmann::json card_records_to_value(const R& record) {
  return json::to_value(record);
}

// The pretty text of a card file or backup.
std::string card_to_pretty_json(const RpCard& card);
// The card as a document, for the export file.
nlohmann::json rp_card_to_value(const RpCard& card);

}  // namespace velmora
