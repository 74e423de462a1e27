/*
 * Adapts the asset commands to the asset service: each handler pulls its named arguments from the
 * call, forwards them, and wraps the result or passes the service's error text through unchanged.
 * The handlers that need a logger are registered through lambdas that capture it by reference, so
 * the logger must outlive the router.
 */
#include "commands/assets.h"

#include <fmt/format.h>

#include "commands/outcome.h"
#include "core/router.h"
#include "models/assets.h"
#include "services/asset_service.h"
#include "util/base64.h"

namespace velmora {

namespace {

Outcome upload_asset(Call& call, Logger& log) {
  // The Base64 text can be 20 MiB: it leaves the arguments by move and is decoded in place.
  std::string file_data = call.take_text("fileData");
  auto asset = services::upload_card_asset(log, call.text("cardId"), file_data, call.text("fileName"),
                                           call.text("mimeType"), call.texts("tags"));
  if (!asset) return std::unexpected(std::move(asset.error()));
  // The uploaded asset's JSON is replied as a text string, not as a record.
  return Reply::text(asset_to_json(*asset));
}

Outcome delete_asset(Call& call, Logger& log) {
  return null_outcome(services::delete_card_asset(log, call.text("cardId"), call.text("assetId")));
}

Outcome list_assets(Call& call) {
  auto metadata = services::load_asset_metadata(call.text("cardId"));
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  // The reply is built from the asset index alone; no asset file's contents are read.
  return Reply::list(assets_to_json(metadata->assets));
}

Outcome get_asset(Call& call) {
  const std::string& card_id = call.text("cardId");
  const std::string& asset_id = call.text("assetId");
  auto asset = services::find_card_asset(card_id, asset_id);  // an unknown id reads no file
  if (!asset) return std::unexpected(std::move(asset.error()));
  auto data = services::read_asset_base64(card_id, *asset);
  if (!data) return std::unexpected(std::move(data.error()));
  // The record and its Base64 data are moved into a scoped wrapper, so both are freed once
  // serialized and only the JSON text is alive while the reply is built.
  std::string text;
  {
    AssetWithData with_data{std::move(*asset), std::move(*data)};
    text = asset_with_data_to_json(with_data);
  }  // the Base64 text goes before the reply is encoded
  return Reply::text(std::move(text));
}

Outcome update_asset_tags(Call& call, Logger& log) {
  auto asset =
      services::update_asset_tags_in_metadata(log, call.text("cardId"), call.text("assetId"), call.texts("tags"));
  if (!asset) return std::unexpected(std::move(asset.error()));
  return Reply::text(asset_to_json(*asset));
}

Outcome get_assets_total_size(Call& call) {
  auto total = services::card_assets_total_size(call.text("cardId"));
  if (!total) return std::unexpected(std::move(total.error()));
  return Reply::number(*total);
}

Outcome save_player_image(Call& call) {
  // Decoded before the store sees the names: a Base64 fault wins over a bad name.
  std::string base64_data = call.take_text("base64Data");
  auto bytes = util::base64::decode(base64_data);
  // On a decode failure the error gets a prefix and nothing is written.
  if (!bytes) return std::unexpected(fmt::format("Base64 解码失败: {}", bytes.error()));
  // Swapping with an empty string releases the Base64 buffer's capacity, which clear() would keep,
  // so the text and the decoded bytes are not both held while the file is saved.
  std::string().swap(base64_data);
  auto path = services::save_player_image_file(call.text("cardId"), *bytes, call.text("filename"));
  if (!path) return std::unexpected(std::move(path.error()));
  return Reply::text(std::move(*path));
}

}  // namespace

void register_asset_commands(Router& router, Logger& logger) {
  router.add("upload_asset", [&logger](Call& call) { return upload_asset(call, logger); });
  router.add("delete_asset", [&logger](Call& call) { return delete_asset(call, logger); });
  router.add("list_assets", list_assets);
  router.add("get_asset", get_asset);
  router.add("update_asset_tags", [&logger](Call& call) { return update_asset_tags(call, logger); });
  router.add("get_assets_total_size", get_assets_total_size);
  router.add("save_player_image", save_player_image);
}

}  // namespace velmora
