/*
 * Out-of-line entry points for the asset records: each one forwards to the generic json engine,
 * which finds keys and their order through the table specializations in models/assets.h. Readers
 * return the engine's std::expected as it comes, error text included, and writers return its text.
 */
#include "models/assets.h"

namespace velmora {

std::string_view asset_type_text(AssetType type) { return json::Codec<AssetType>::text(type); }

std::string asset_to_json(const Asset& asset) { return json::write(asset); }

std::string assets_to_json(const std::vector<Asset>& assets) { return json::write(assets); }

std::string asset_metadata_to_pretty_json(const AssetMetadata& metadata) { return json::write_pretty(metadata); }

std::expected<AssetMetadata, std::string> asset_metadata_from_json(std::string_view text) {
  return json::read<AssetMetadata>(text);
}

nlohmann::json asset_export_item_to_value(const AssetExportItem& item) { return json::to_value(item); }

std::expected<AssetExportItem, std::string> asset_export_item_from_value(nlohmann::json value) {
  return json::read_value<AssetExportItem>(std::move(value));
}

std::string asset_with_data_to_json(const AssetWithData& asset) { return json::write(asset); }

}  // namespace velmora
