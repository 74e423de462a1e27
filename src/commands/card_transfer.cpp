#include "commands/card_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "commands/card.h"
#include "core/data_root.h"
#include "core/durable_file.h"
#include "core/export_name.h"
#include "core/router.h"
#include "core/state.h"
#include "core/time_source.h"
#include "json/document.h"
#include "models/assets.h"
#include "models/card_records.h"
#include "services/asset_service.h"
#include "services/card_files.h"
#include "services/utf8_file.h"
#include "util/clock.h"
#include "util/fs.h"
#include "util/system_error.h"
#include "util/utf8.h"

namespace velmora {

namespace {

using Json = nlohmann::json;

// One line to standard error with a single write(2): lines of concurrent imports never
// interleave, and nothing waits in a FILE* buffer.
void report_skipped(std::string_view phrase, std::string_view cause) {
  std::string line = fmt::format("{}: {}\n", phrase, cause);
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

// The card's document with "assets": one item per index record, in index order.
std::expected<Json, std::string> export_document(const RpCard& card) {
  Json doc = rp_card_to_value(card);
  auto metadata = services::load_asset_metadata(card.card_id);
  if (!metadata) return std::unexpected(std::move(metadata.error()));
  Json items = Json::array();
  for (auto& asset : metadata->assets) {
    auto data = services::read_asset_base64(card.card_id, asset);  // the index is read once, above
    if (!data) return std::unexpected(std::move(data.error()));
    AssetExportItem item{std::move(asset.asset_id), std::move(asset.file_name), std::move(asset.mime_type),
                         asset.asset_type,          std::move(asset.tags),      {}};
    Json value = asset_export_item_to_value(item);
    value["data"] = std::move(*data);  // moved in rather than copied through the record
    items.push_back(std::move(value));
  }
  doc["assets"] = std::move(items);
  return doc;
}

Outcome export_card(Call& call) {
  auto card = services::read_card_file(call.text("cardId"));
  if (!card) return std::unexpected(std::move(card.error()));
  // includeHistory is required but changes nothing.
  std::string text;
  {
    auto doc = export_document(*card);
    if (!doc) return std::unexpected(std::move(doc.error()));
    text = json::write_document_pretty(*doc);
  }
  auto folder = exports_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  if (auto made = util::make_dirs(*folder); !made)
    return std::unexpected(fmt::format("创建导出目录失败: {}", util::system_error_text(made.error())));
  std::string path =
      util::join_path(*folder, export_file_name(card->card_name, format_export_timestamp(current_instant().seconds)));
  if (auto written = write_whole_file(path, text, /*sync=*/false); !written)
    return std::unexpected(fmt::format("写入导出文件失败: {}", util::system_error_text(written.error())));
  return Reply::text(util::to_valid_utf8(path));
}

// Uploads each item of `assets` (when it is an array) into the new card, in order; an item that
// fails is reported on standard error and skipped. Each item is released once it is done.
void import_assets(Logger& log, const std::string& card_id, Json assets) {
  if (!assets.is_array()) return;
  for (auto& element : assets) {
    auto item = asset_export_item_from_value(std::move(element));
    if (!item) {
      report_skipped("解析素材项失败，跳过", item.error());
      continue;
    }
    auto uploaded = services::upload_card_asset(log, card_id, item->data, std::move(item->file_name),
                                                std::move(item->mime_type), std::move(item->tags));
    if (!uploaded) report_skipped("素材导入失败", uploaded.error());
  }
}

// An export file holds at most the card quota of media in Base64 (50 MiB as about 67 MiB of text)
// beside the card's own text and pictures; anything larger is refused before it is read whole.
constexpr std::uint64_t kImportFileLimit = 100 * 1'048'576;

std::string import_too_large(const std::string& path) {
  struct stat st {};
  const double size =
      ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : static_cast<double>(kImportFileLimit);
  return fmt::format("导入文件大小 {:.2f} MiB 超出上限 {} MiB，未导入", size / 1'048'576.0,
                     kImportFileLimit / 1'048'576);
}

// The whole import file as UTF-8 text. A NUL in the path fails with "Invalid argument", before
// anything is opened.
std::expected<std::string, std::string> read_import_file(const std::string& path) {
  auto bytes = read_whole_file(path, kImportFileLimit);
  if (!bytes && bytes.error() == EFBIG) return std::unexpected(import_too_large(path));
  if (!bytes) return std::unexpected(fmt::format("读取导入文件失败: {}", util::system_error_text(bytes.error())));
  if (!util::is_valid_utf8(*bytes))
    return std::unexpected(fmt::format("读取导入文件失败: {}", services::kNotUtf8Cause));
  return std::move(*bytes);
}

Outcome import_card(Call& call, Logger& log) {
  Json doc;
  {
    auto text = read_import_file(call.text("filePath"));
    if (!text) return std::unexpected(std::move(text.error()));
    auto parsed = json::parse_document(*text);
    if (!parsed) return std::unexpected(fmt::format("解析导入 JSON 失败: {}", parsed.error()));
    doc = std::move(*parsed);
  }
  Json assets;
  if (doc.is_object()) {
    if (auto it = doc.find("assets"); it != doc.end()) {
      assets = std::move(*it);
      doc.erase(it);
    }
  }
  auto card = card_records_from_value<RpCard>(std::move(doc));
  if (!card) return std::unexpected(fmt::format("解析卡片 JSON 失败: {}", card.error()));
  card->card_id = util::new_uuid();
  card->last_saved_at = current_rfc3339();
  if (auto written = services::write_card_file(*card); !written) return std::unexpected(std::move(written.error()));

  // Held through every upload and the reply text. Lock order: DbState, then an asset lock.
  auto guard = call.db().lock();
  if (!guard) return std::unexpected(std::move(guard.error()));
  if (auto indexed = write_card_index(*guard, *card); !indexed) return std::unexpected(std::move(indexed.error()));
  import_assets(log, card->card_id, std::move(assets));
  return card_reply(*card);
}

}  // namespace

void register_card_transfer_commands(Router& router, Logger& logger) {
  router.add("export_card", export_card);
  router.add("import_card", [&logger](Call& call) { return import_card(call, logger); });
}

}  // namespace velmora
