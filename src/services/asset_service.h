// The per-card media store: "{data root}/assets/{cardId}/" holds each asset as "{assetId}.{ext}",
// the index "metadata.json" (one AssetMetadata, pretty) and the folder "player-generated".
//
// Plain operations with no state of their own: each resolves its paths afresh (the data root is
// looked up at every use) and reads and writes the disk at once. Every error is the text shown
// to the user. Thread-safe:
//  - the read-change-write cycles of one card's index (upload, delete, tag update) and player
//    image writes run one at a time under card_asset_locks();
//  - the index is replaced durably (temporary sibling, fsync, rename), so the reads (find, read,
//    list, total), which take no lock, always see a whole index.
// Every operation that forms a path refuses a `cardId` that is not a plain name with
// "无效的卡片 ID: {cardId}" before the path exists, and a record's `assetId` that is not one
// with "无效的文件名: {assetId}" before it reaches the file system.
//
// An index cycle (upload, delete, tag update) first removes the card's media files that its
// index does not list, named as an upload names them ("{uuid}.{ext}"): what an upload killed
// before its index save left. Other names, and the folder "player-generated", stay. A removal
// that fails is logged at WARN through `log` (see remove_leftover) and never fails the cycle.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_lock.h"
#include "models/assets.h"

namespace velmora {
class Logger;
}  // namespace velmora

namespace velmora::services {

// The store's own lock table, one slot per card's index. Never the card-file table: an import
// takes an asset lock while it holds DbState. Lock order: DbState, then an asset lock; nothing
// that holds an asset lock waits for DbState or a card-file lock.
KeyLockTable& card_asset_locks();

// data root + "/assets/" + cardId. Checks `card_id`; creates nothing.
std::expected<std::string, std::string> card_asset_dir(std::string_view card_id);

// The card's index; an empty one when metadata.json cannot be stat'ed (nothing is created).
// Errors: "读取素材元数据失败: {}" (also for bytes that are not UTF-8), "解析素材元数据失败: {}".
std::expected<AssetMetadata, std::string> load_asset_metadata(std::string_view card_id);

// Creates the card's folder ("创建素材目录失败: {}") and replaces metadata.json durably through
// "metadata.json.tmp" ("写入素材元数据失败: {}"; the old index stays whole). The caller holds
// the card's asset lock.
std::expected<void, std::string> save_asset_metadata(std::string_view card_id, const AssetMetadata& metadata);

// Stores `file_data` (strict Base64) as a new asset of the card and returns its record. Checks
// in this order, the first failure winning: kind, Base64, per-kind size, index, card quota,
// extension, folder, file (written and fsync'd), index save. A failure after the file was
// written removes the file again.
std::expected<Asset, std::string> upload_card_asset(Logger& log, std::string_view card_id, std::string_view file_data,
                                                    std::string file_name, std::string mime_type,
                                                    std::vector<std::string> tags);

// Removes the first record with `asset_id` and its file ("{assetId}.{ext}", "bin" for a type the
// table lacks). The index without the record is written first (its failure is the error, and
// record and file stay); then the file is unlinked as a leftover: an absent file is no error, and
// a removal that fails (a folder in its place, say) is logged at WARN by remove_leftover while the
// delete succeeds, the file being unlisted from then on like an upload's leftover.
std::expected<void, std::string> delete_card_asset(Logger& log, std::string_view card_id, std::string_view asset_id);

// A copy of the first record with `asset_id`, else "素材不存在: {assetId}".
std::expected<Asset, std::string> find_card_asset(std::string_view card_id, std::string_view asset_id);

// The path of the file of `asset`, a record of the card's index; its MIME type must be in the
// table. Does not test that the file exists. The id form looks up the first record first.
std::expected<std::string, std::string> asset_file_path(std::string_view card_id, const Asset& asset);
std::expected<std::string, std::string> asset_file_path(std::string_view card_id, std::string_view asset_id);

// The asset file's whole content as one line of padded Base64 ("" for an empty file). Error of
// the read: "读取素材文件失败: {}". The id form looks up the first record first.
std::expected<std::string, std::string> read_asset_base64(std::string_view card_id, const Asset& asset);
std::expected<std::string, std::string> read_asset_base64(std::string_view card_id, std::string_view asset_id);

// Replaces the first record's tags whole and returns a copy of the record.
std::expected<Asset, std::string> update_asset_tags_in_metadata(Logger& log, std::string_view card_id,
                                                                std::string_view asset_id,
                                                                std::vector<std::string> tags);

// The sum of `fileSize` over the index (saturating at the top of u64); 0 without an index.
std::expected<std::uint64_t, std::string> card_assets_total_size(std::string_view card_id);

// Writes `bytes` to "assets/{cardId}/player-generated/{filename}" (replacing a file of that
// name) and returns that relative text. Refuses a `filename` that is not a plain name with
// "无效的文件名: {filename}". Not indexed, not counted, no size limit.
std::expected<std::string, std::string> save_player_image_file(std::string_view card_id, std::string_view bytes,
                                                               std::string_view filename);

}  // namespace velmora::services
