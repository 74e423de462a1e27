// The saves table (a card's save slots) and the token_usage table (one row per stored reply).
//
// Thread-safety: the caller holds the DbState lock of `conn` for the whole call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace velmora::db {

struct SaveRow {
  std::string save_id;
  std::string slot_name;
  std::string snapshot_data;  // byte for byte as stored, JSON or not
  std::string saved_at;
  std::int64_t message_count = 0;
  bool operator==(const SaveRow&) const = default;
};

struct TokenUsageRow {
  std::string message_id;
  std::string model_id;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  std::string created_at;
  bool operator==(const TokenUsageRow&) const = default;
};

struct TokenTotals {
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  bool operator==(const TokenTotals&) const = default;
};

// The card's slots, newest saved_at first. Errors: "准备查询失败: {}", "查询存档列表失败: {}",
// "读取行失败: {}".
std::expected<std::vector<SaveRow>, std::string> list_saves_of_card(sqlite3* conn, std::string_view card_id);

// The slot `save_id`, or nullopt. Error: "查询存档失败: {}".
std::expected<std::optional<SaveRow>, std::string> get_save(sqlite3* conn, std::string_view save_id);

// Stores a slot saved now; player_fields stays NULL. Error: "插入存档失败: {}".
std::expected<void, std::string> insert_save(sqlite3* conn, std::string_view save_id, std::string_view card_id,
                                             std::string_view slot_name, std::string_view snapshot,
                                             std::int64_t message_count);

// The sums of the card's input and output tokens; 0 and 0 without rows. A sum beyond i64 fails.
// Error: "查询Token用量失败: {}".
std::expected<TokenTotals, std::string> token_usage_totals(sqlite3* conn, std::string_view card_id);

// The card's token rows, newest first; a NULL message_id or model_id fails the list. Errors:
// "准备查询失败: {}", "查询Token列表失败: {}", "读取行失败: {}".
std::expected<std::vector<TokenUsageRow>, std::string> list_token_usage(sqlite3* conn, std::string_view card_id);

// Stores a token row made now; cached_tokens stays NULL and estimated_cost 0.0. Error:
// "插入Token记录失败: {}".
std::expected<void, std::string> insert_token_usage(sqlite3* conn, std::string_view card_id,
                                                    std::string_view message_id, std::string_view model_id,
                                                    std::int64_t input_tokens, std::int64_t output_tokens);

}  // namespace velmora::db
