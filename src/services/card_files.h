// Card files: one pretty JSON file per card, "{data root}/cards/{cardId}.rp-card.json".
//
// The file is the card's source of truth. Writes go through a temporary sibling
// "{cardId}.rp-card.tmp" and are durable; a reader sees the whole old card or the whole new one.
// Writes and removals of one card are serialised by card_file_locks(); reads take no lock.
// Nothing here creates the `cards` folder or touches the database. Thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "models/card.h"

namespace velmora::services {

// Succeeds when `card_id` is a plain file-name component: not empty, not "." or "..", and
// without '/', '\\', ':' or NUL. Otherwise "无效的卡片 ID: {card_id}".
std::expected<void, std::string> check_card_id(std::string_view card_id);

// The card file's path; the data root's error, or the refusal of check_card_id. Creates nothing
// and does not consult the disk.
std::expected<std::string, std::string> card_file_path(std::string_view card_id);

// Writes `card` to the file of its own cardId and returns the pretty text written, so that a
// backup of the same save can reuse the bytes. Errors: card_file_path's, "写入临时文件失败: {}"
// (the target is untouched) and "重命名文件失败: {}"; after either no temporary file stays.
std::expected<std::string, std::string> write_card_file(const RpCard& card);
// write_card_file with the card's pretty text already made: `text` must be card_to_pretty_json(card).
// Returns the card file's path.
std::expected<std::string, std::string> write_card_text(const RpCard& card, std::string_view text);

// Errors: card_file_path's, "读取卡片文件失败: {}" (also for bytes that are not UTF-8) and
// "解析卡片 JSON 失败: {}". A byte-order mark is not skipped.
std::expected<RpCard, std::string> read_card_file(std::string_view card_id);

// Removes the card file; a path that cannot be looked up counts as removed. Errors:
// card_file_path's and "删除卡片文件失败: {}".
std::expected<void, std::string> delete_card_file(std::string_view card_id);

// A new card named `name` (kept exactly) under a new random id, with every default filled in.
// createdAt and lastSavedAt come from one reading of the clock.
RpCard new_rp_card(std::string name);

}  // namespace velmora::services
