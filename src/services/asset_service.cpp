#include "services/asset_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "core/data_root.h"
#include "core/durable_file.h"
#include "core/leftovers.h"
#include "core/time_source.h"
#include "services/asset_kinds.h"
#include "services/card_files.h"
#include "services/failure_texts.h"
#include "services/picture_size.h"
#include "services/utf8_file.h"
#include "util/base64.h"
#include "util/clock.h"
#include "util/fs.h"
#include "util/system_error.h"

namespace velmora::services {

namespace {

constexpr double kMiB = 1'048'576.0;
constexpr std::string_view kIndexName = "metadata.json";

std::string not_found(std::string_view asset_id) { return fmt::format("素材不存在: {}", asset_id); }

std::expected<void, std::string> check_file_name(std::string_view name) {
  if (util::is_plain_name(name)) return {};
  return std::unexpected(fmt::format("无效的文件名: {}", name));
}

// The index of the first record with `asset_id` (byte for byte), or "素材不存在: {}".
std::expected<std::size_t, std::string> find_index(const AssetMetadata& metadata, std::string_view asset_id) {
  const auto& assets = metadata.assets;
  auto it = std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.asset_id == asset_id; });
  if (it == assets.end()) return std::unexpected(not_found(asset_id));
  return static_cast<std::size_t>(it - assets.begin());
}

// "{dir}/{assetId}.{ext}", once the id has passed the plain-name check.
std::expected<std::string, std::string> media_path(std::string_view card_id, std::string_view asset_id,
                                                   std::string_view extension) {
  if (auto ok = check_file_name(asset_id); !ok) return std::unexpected(std::move(ok.error()));
  auto dir = card_asset_dir(card_id);
  if (!dir) return dir;
  return fmt::format("{}/{}.{}", *dir, asset_id, extension);
}

std::expected<void, std::string> make_card_dir(const std::string& dir, std::string_view phrase) {
  if (auto made = util::make_dirs(dir); !made)
    return std::unexpected(fmt::format("{}: {}", phrase, util::system_error_text(made.error())));
  return {};
}

std::uint64_t sum_sizes(const AssetMetadata& metadata) {
  std::uint64_t total = 0;
  for (const auto& asset : metadata.assets) total = saturating_add(total, asset.file_size);
  return total;
}

// An image whose header declares more pixels than a picture may have is refused; bytes whose
// header is not read are stored as they are (nothing of the store decodes them).
std::expected<void, std::string> check_picture_pixels(const AssetKind& kind, std::string_view file_name,
                                                      std::string_view bytes) {
  if (kind.type != AssetType::image) return {};
  auto size = read_picture_size(bytes);
  if (!size || size->pixels() <= kMaxPicturePixels) return {};
  return std::unexpected(picture_too_large_text(file_name, *size));
}

// Best effort: the caller's own error stands whatever happens here.
void remove_quietly(const std::string& path) { ::unlink(path.c_str()); }

// The index in the card folder `dir`, and whether the folder's listing is known from it.
struct IndexRead {
  AssetMetadata metadata;
  bool known;  // read, or certainly absent (ENOENT); false when the index could not be looked at
};

// load_asset_metadata's reading, with one stat of the index: a stat that fails gives an empty
// index, known only when the file is absent.
std::expected<IndexRead, std::string> read_index(const std::string& dir) {
  const std::string path = util::join_path(dir, kIndexName);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return IndexRead{AssetMetadata{}, errno == ENOENT};
  auto text = read_utf8_file(path, "读取素材元数据失败");
  if (!text) return std::unexpected(std::move(text.error()));
  auto metadata = asset_metadata_from_json(*text);
  if (!metadata) return std::unexpected(fmt::format("解析素材元数据失败: {}", metadata.error()));
  return IndexRead{std::move(*metadata), true};
}

// Removes the media files of the card folder `dir` that `metadata` does not list: names
// "{uuid}.{ext}" as an upload gives them (ext from the MIME table) whose id no record has, left
// by an upload killed before its index was written. Any other name stays.
void remove_unlisted_media(const std::string& dir, const AssetMetadata& metadata, Logger& log) {
  const auto& assets = metadata.assets;
  for (const std::string& name : leftover_candidates(dir, log)) {
    const auto dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string_view id = std::string_view(name).substr(0, dot);
    if (!util::is_uuid_text(id) || !is_asset_extension(std::string_view(name).substr(dot + 1))) continue;
    if (std::any_of(assets.begin(), assets.end(), [&](const Asset& a) { return a.asset_id == id; })) continue;
    remove_leftover(util::join_path(dir, name), log);
  }
}

// The start of an index cycle (upload, delete, retag), under the card's asset lock: the index as
// load_asset_metadata gives it, once the media files it does not list are removed. While the
// index cannot be looked at nothing is removed: an index that is not known lists nothing for sure.
std::expected<AssetMetadata, std::string> begin_index_cycle(std::string_view card_id, Logger& log) {
  auto dir = card_asset_dir(card_id);
  if (!dir) return std::unexpected(std::move(dir.error()));
  auto index = read_index(*dir);
  if (!index) return std::unexpected(std::move(index.error()));
  if (index->known) remove_unlisted_media(*dir, index->metadata, log);
  return std::move(index->metadata);
}

}  // namespace

KeyLockTable& card_asset_locks() {
  static KeyLockTable* table = new KeyLockTable;  // never destroyed: detached tasks may outlive main
  return *table;
}

std::expected<std::string, std::string> card_asset_dir(std::string_view card_id) {
  if (auto ok = check_card_id(card_id); !ok) return std::unexpected(std::move(ok.error()));
  auto assets = assets_root_dir();
  if (!assets) return assets;
  return util::join_path(*assets, card_id);
}

std::expected<AssetMetadata, std::string> load_asset_metadata(std::string_view card_id) {
  auto dir = card_asset_dir(card_id);
  if (!dir) return std::unexpected(std::move(dir.error()));
  auto index = read_index(*dir);
  if (!index) return std::unexpected(std::move(index.error()));
  return std::move(index->metadata);
}

std::expected<void, std::string> save_asset_metadata(std::string_view card_id, const AssetMetadata& metadata) {
  auto dir = card_asset_dir(card_id);
  if (!dir) return std::unexpected(std::move(dir.error()));
  if (auto made = make_card_dir(*dir, "创建素材目录失败"); !made) return made;
  std::string path = util::join_path(*dir, kIndexName);
  // One name is enough: writers hold the card's asset lock.
  auto written =
      write_file_durably(path, util::join_path(*dir, kAssetIndexTempName), asset_metadata_to_pretty_json(metadata));
  if (!written)
    return std::unexpected(fmt::format("写入素材元数据失败: {}", util::system_error_text(written.error().errnum)));
  return {};
}

std::expected<Asset, std::string> upload_card_asset(Logger& log, std::string_view card_id, std::string_view file_data,
                                                    std::string file_name, std::string mime_type,
                                                    std::vector<std::string> tags) {
  // Checks of the content run outside the lock: a 20 MiB decode never holds up the card.
  const AssetKind* kind = asset_kind_of(mime_type);
  if (kind == nullptr) return std::unexpected(fmt::format(services::texts::kUnsupportedMime, mime_type));
  auto bytes = util::base64::decode(file_data);
  if (!bytes) return std::unexpected(fmt::format("Base64 解码失败: {}", bytes.error()));
  const std::uint64_t size = bytes->size();
  if (size > kind->limit)
    return std::unexpected(
        fmt::format(services::texts::kFileTooLarge, static_cast<double>(size) / kMiB, kind->word, kind->limit_mib));
  if (auto refused = check_picture_pixels(*kind, file_name, *bytes); !refused)
    return std::unexpected(std::move(refused.error()));

  std::lock_guard lock(card_asset_locks().of(card_id));
  auto metadata = begin_index_cycle(card_id, log);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  std::uint64_t total = saturating_add(sum_sizes(*metadata), size);
  if (total > kCardAssetQuota)
    return std::unexpected(fmt::format(services::texts::kCardQuota, static_cast<double>(total) / kMiB));
  std::string asset_id = util::new_uuid();
  auto extension = mime_to_extension(mime_type);
  if (!extension) return std::unexpected(std::move(extension.error()));
  auto dir = card_asset_dir(card_id);
  if (!dir) return std::unexpected(std::move(dir.error()));
  if (auto made = make_card_dir(*dir, "创建素材目录失败"); !made) return std::unexpected(std::move(made.error()));
  std::string path = fmt::format("{}/{}.{}", *dir, asset_id, *extension);
  // Synced before the index that lists it, so the index never names bytes a power cut lost.
  if (auto written = write_whole_file(path, *bytes, /*sync=*/true); !written) {
    remove_quietly(path);
    return std::unexpected(fmt::format("写入素材文件失败: {}", util::system_error_text(written.error())));
  }
  std::string().swap(*bytes);  // the decoded copy is on disk now

  Asset asset{std::move(asset_id), std::string(card_id), std::move(file_name), std::move(mime_type), kind->type, size,
              std::move(tags),     current_rfc3339()};
  metadata->assets.push_back(asset);
  if (auto saved = save_asset_metadata(card_id, *metadata); !saved) {
    remove_quietly(path);
    return std::unexpected(std::move(saved.error()));
  }
  return asset;
}

std::expected<void, std::string> delete_card_asset(Logger& log, std::string_view card_id, std::string_view asset_id) {
  std::lock_guard lock(card_asset_locks().of(card_id));
  auto metadata = begin_index_cycle(card_id, log);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  auto index = find_index(*metadata, asset_id);
  if (!index) return std::unexpected(std::move(index.error()));
  auto& assets = metadata->assets;
  Asset removed = std::move(assets[*index]);
  assets.erase(assets.begin() + static_cast<std::ptrdiff_t>(*index));
  auto extension = mime_to_extension(removed.mime_type);
  auto path = media_path(card_id, removed.asset_id, extension ? *extension : std::string_view("bin"));
  if (!path) return std::unexpected(std::move(path.error()));
  // The index goes first: a kill or a failure between the two leaves an unlisted file, which the
  // next index cycle removes, never a listed asset without its file.
  if (auto saved = save_asset_metadata(card_id, *metadata); !saved) return saved;
  remove_leftover(*path, log);
  return {};
}

std::expected<Asset, std::string> find_card_asset(std::string_view card_id, std::string_view asset_id) {
  auto metadata = load_asset_metadata(card_id);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  auto index = find_index(*metadata, asset_id);
  if (!index) return std::unexpected(std::move(index.error()));
  return std::move(metadata->assets[*index]);
}

std::expected<std::string, std::string> asset_file_path(std::string_view card_id, const Asset& asset) {
  auto extension = mime_to_extension(asset.mime_type);
  if (!extension) return std::unexpected(std::move(extension.error()));
  return media_path(card_id, asset.asset_id, *extension);
}

std::expected<std::string, std::string> asset_file_path(std::string_view card_id, std::string_view asset_id) {
  auto asset = find_card_asset(card_id, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  return asset_file_path(card_id, *asset);
}

std::expected<std::string, std::string> read_asset_base64(std::string_view card_id, const Asset& asset) {
  auto path = asset_file_path(card_id, asset);
  if (!path) return path;
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(fmt::format("读取素材文件失败: {}", util::system_error_text(bytes.error())));
  return util::base64::encode(*bytes);
}

std::expected<std::string, std::string> read_asset_base64(std::string_view card_id, std::string_view asset_id) {
  auto asset = find_card_asset(card_id, asset_id);
  if (!asset) return std::unexpected(std::move(asset.error()));
  return read_asset_base64(card_id, *asset);
}

std::expected<Asset, std::string> update_asset_tags_in_metadata(Logger& log, std::string_view card_id,
                                                                std::string_view asset_id,
                                                                std::vector<std::string> tags) {
  std::lock_guard lock(card_asset_locks().of(card_id));
  auto metadata = begin_index_cycle(card_id, log);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  auto index = find_index(*metadata, asset_id);
  if (!index) return std::unexpected(std::move(index.error()));
  Asset& asset = metadata->assets[*index];
  asset.tags = std::move(tags);
  if (auto saved = save_asset_metadata(card_id, *metadata); !saved) return std::unexpected(std::move(saved.error()));
  return asset;
}

std::expected<std::uint64_t, std::string> card_assets_total_size(std::string_view card_id) {
  auto metadata = load_asset_metadata(card_id);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  return sum_sizes(*metadata);
}

std::expected<std::string, std::string> save_player_image_file(std::string_view card_id, std::string_view bytes,
                                                               std::string_view filename) {
  if (auto ok = check_card_id(card_id); !ok) return std::unexpected(std::move(ok.error()));
  if (auto ok = check_file_name(filename); !ok) return std::unexpected(std::move(ok.error()));
  auto dir = card_asset_dir(card_id);
  if (!dir) return dir;
  std::string folder = util::join_path(*dir, "player-generated");
  if (auto made = make_card_dir(folder, "创建玩家生成图片目录失败"); !made)
    return std::unexpected(std::move(made.error()));
  {
    // Two writers of one name with O_TRUNC could interleave; the lock leaves one of the two.
    std::lock_guard lock(card_asset_locks().of(card_id));
    if (auto written = write_whole_file(util::join_path(folder, filename), bytes, /*sync=*/false); !written)
      return std::unexpected(fmt::format("写入玩家生成图片失败: {}", util::system_error_text(written.error())));
  }
  return fmt::format("assets/{}/player-generated/{}", card_id, filename);
}

}  // namespace velmora::services
