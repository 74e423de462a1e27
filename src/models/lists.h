// The write-only records that list and total commands reply with.
//
// Every key is always written, in declared order, and none is ever null. All output is compact.
// Whether a command passes the text straight (an array for `list_cards`) or as a string holding
// it (backups, saves, memories, token totals) is the command's choice. Pure functions; safe to
// call from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/codecs_extra.h"

namespace velmora {

// One row of the card list; character_count is unsigned 32-bit, so it is always written as a
// non-negative number.
struct CardListItem {
  std::string card_id;
  std::string card_name;
  std::string last_saved_at;
  std::uint32_t character_count = 0;
};

// One backup entry; file_size is unsigned 64-bit, so a value past 4294967295 still fits, unlike
// the 32-bit counters in this file.
struct BackupInfo {
  std::string file_path;
  std::string card_id;
  std::string timestamp;
  std::uint64_t file_size = 0;
};

// One save slot row; message_count is signed 64-bit and nothing here clamps it, so a negative
// value would be written as given.
struct SaveListItem {
  std::string save_id;
  std::string slot_name;
  std::string saved_at;
  std::int64_t message_count = 0;
};

// Both totals are signed 64-bit and written as JSON integers; with the defaults of 0 the text is
// {"inputTokens":0,"outputTokens":0}.
struct TokenTotals {
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
};

// A short-term memory entry; source_module_id is a plain string, so "no source" travels as "" and
// never as null.
struct StmEntry {
  std::string id;
  std::string card_id;
  std::string content;
  std::string source_module_id;  // "" when none
  std::string created_at;
  std::uint32_t order = 0;  // position in the list, from 0
};

// A long-term memory entry; consolidated_from is written as a JSON array of strings, [] when it is
// empty.
struct LtmEntry {
  std::string id;
  std::string card_id;
  std::string content;
  std::vector<std::string> consolidated_from;
  std::string created_at;
};

// promoted_from follows the same empty-string rule as StmEntry::source_module_id.
struct CmEntry {
  std::string id;
  std::string card_id;
  std::string content;
  std::string promoted_from;  // "" when none
  std::string promoted_at;
};

// The three memory lists in one object: one StmEntry and no others gives
// {"stm":[{...}],"ltm":[],"cm":[]}, with every list key present even when its list is empty.
struct MemoryLists {
  std::vector<StmEntry> stm;
  std::vector<LtmEntry> ltm;
  std::vector<CmEntry> cm;
};

// Each writer returns compact JSON text: the vector forms as an array ("[]" for an empty vector),
// TokenTotals and MemoryLists as one object.
std::string card_list_items_to_json(const std::vector<CardListItem>& cards);
std::string backup_infos_to_json(const std::vector<BackupInfo>& backups);
std::string save_list_items_to_json(const std::vector<SaveListItem>& saves);
std::string token_totals_to_json(const TokenTotals& totals);
std::string memory_lists_to_json(const MemoryLists& memories);

}  // namespace velmora

namespace velmora::json {

// Keys are the camelCase forms of the fields in the order listed here, e.g.
// {"cardId":"c1","cardName":"Test","lastSavedAt":"","characterCount":3}.
template <>
inline constexpr auto table<CardListItem> = ObjectRecord{
    "CardListItem", required("cardId", &CardListItem::card_id), required("cardName", &CardListItem::card_name),
    required("lastSavedAt", &CardListItem::last_saved_at), required("characterCount", &CardListItem::character_count)};

// fileSize carries the full 64-bit value; all four keys are declared required.
template <>
inline constexpr auto table<BackupInfo> =
    ObjectRecord{"BackupInfo", required("filePath", &BackupInfo::file_path), required("cardId", &BackupInfo::card_id),
                 required("timestamp", &BackupInfo::timestamp), required("fileSize", &BackupInfo::file_size)};

// messageCount comes straight from the signed field; the table adds no range check.
template <>
inline constexpr auto table<SaveListItem> = ObjectRecord{
    "SaveListItem", required("saveId", &SaveListItem::save_id), required("slotName", &SaveListItem::slot_name),
    required("savedAt", &SaveListItem::saved_at), required("messageCount", &SaveListItem::message_count)};

// The key names match TokenUsage in the chat header, but these totals are signed and have no
// cachedTokens key.
template <>
inline constexpr auto table<TokenTotals> =
    ObjectRecord{"TokenTotals", required("inputTokens", &TokenTotals::input_tokens),
                 required("outputTokens", &TokenTotals::output_tokens)};

// order is listed last, so it is the final key of each stm object.
template <>
inline constexpr auto table<StmEntry> = ObjectRecord{"StmEntry",
                                                     required("id", &StmEntry::id),
                                                     required("cardId", &StmEntry::card_id),
                                                     required("content", &StmEntry::content),
                                                     required("sourceModuleId", &StmEntry::source_module_id),
                                                     required("createdAt", &StmEntry::created_at),
                                                     required("order", &StmEntry::order)};

// consolidatedFrom nests the string vector directly as an array value.
template <>
inline constexpr auto table<LtmEntry> = ObjectRecord{"LtmEntry",
                                                     required("id", &LtmEntry::id),
                                                     required("cardId", &LtmEntry::card_id),
                                                     required("content", &LtmEntry::content),
                                                     required("consolidatedFrom", &LtmEntry::consolidated_from),
                                                     required("createdAt", &LtmEntry::created_at)};

template <>
inline constexpr auto table<CmEntry> = ObjectRecord{"CmEntry",
                                                    required("id", &CmEntry::id),
                                                    required("cardId", &CmEntry::card_id),
                                                    required("content", &CmEntry::content),
                                                    required("promotedFrom", &CmEntry::promoted_from),
                                                    required("promotedAt", &CmEntry::promoted_at)};

// Writes the three vectors through the StmEntry, LtmEntry and CmEntry tables above, in the key
// order stm, ltm, cm.
template <>
inline constexpr auto table<MemoryLists> =
    ObjectRecord{"MemoryLists", required("stm", &MemoryLists::stm), required("ltm", &MemoryLists::ltm),
                 required("cm", &MemoryLists::cm)};

}  // namespace velmora::json
