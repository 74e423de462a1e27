// The records of a card's asset store: one asset, the index file, an export item and the
// reply that carries an asset's content.
//
// Asset is written compact (replies) and pretty (inside the index file); the index is read from
// text. An export item is read from and written to an untyped value: it is read in the value's
// key order (byte order) and its errors carry no position; written, its keys come out sorted.
// AssetWithData is written only. Text readers report "{message} at line L column C". Pure
// functions; safe to call from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json/codecs_extra.h"

namespace velmora {

enum class AssetType { image, video, audio };

struct Asset {
  std::string asset_id;
  std::string card_id;
  std::string file_name;
  std::string mime_type;
  AssetType asset_type = AssetType::image;
  std::uint64_t file_size = 0;
  std::vector<std::string> tags;
  std::string created_at;
  bool operator==(const Asset&) const = default;
};

struct AssetMetadata {
  std::vector<Asset> assets;
  bool operator==(const AssetMetadata&) const = default;
};

struct AssetExportItem {
  std::string asset_id;
  std::string file_name;
  std::string mime_type;
  AssetType asset_type = AssetType::image;
  std::vector<std::string> tags;
  std::string data;  // standard Base64
  bool operator==(const AssetExportItem&) const = default;
};

struct AssetWithData {
  Asset asset;
  std::string data;  // standard Base64
};

// "image", "video" or "audio".
std::string_view asset_type_text(AssetType type);

std::string asset_to_json(const Asset& asset);
// The `list_assets` reply: a compact JSON array, "[]" when empty.
std::string assets_to_json(const std::vector<Asset>& assets);

// The whole content of metadata.json: two-space indent, no final line feed.
std::string asset_metadata_to_pretty_json(const AssetMetadata& metadata);
std::expected<AssetMetadata, std::string> asset_metadata_from_json(std::string_view text);

nlohmann::json asset_export_item_to_value(const AssetExportItem& item);
std::expected<AssetExportItem, std::string> asset_export_item_from_value(nlohmann::json value);

std::string asset_with_data_to_json(const AssetWithData& asset);

}  // namespace velmora

namespace velmora::json {

template <>
inline constexpr std::array<std::string_view, 3> enum_texts<AssetType> = {"image", "video", "audio"};

template <>
inline constexpr auto table<Asset> = ObjectRecord{"Asset",
                                                  required("assetId", &Asset::asset_id),
                                                  required("cardId", &Asset::card_id),
                                                  required("fileName", &Asset::file_name),
                                                  required("mimeType", &Asset::mime_type),
                                                  required("assetType", &Asset::asset_type),
                                                  required("fileSize", &Asset::file_size),
                                                  required("tags", &Asset::tags),
                                                  required("createdAt", &Asset::created_at)};

template <>
inline constexpr auto table<AssetMetadata> = ObjectRecord{"AssetMetadata", required("assets", &AssetMetadata::assets)};

template <>
inline constexpr auto table<AssetExportItem> = ObjectRecord{"AssetExportItem",
                                                            required("assetId", &AssetExportItem::asset_id),
                                                            required("fileName", &AssetExportItem::file_name),
                                                            required("mimeType", &AssetExportItem::mime_type),
                                                            required("assetType", &AssetExportItem::asset_type),
                                                            required("tags", &AssetExportItem::tags),
                                                            required("data", &AssetExportItem::data)};

template <>
inline constexpr auto table<AssetWithData> =
    ObjectRecord{"AssetWithData", required("asset", &AssetWithData::asset), required("data", &AssetWithData::data)};

}  // namespace velmora::json
