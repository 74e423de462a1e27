/*
 * Two fixed tables drive the asset checks. kKinds maps a MIME prefix to its kind and size limit,
 * and kMimeTable maps whole MIME types to stored-file extensions. Each lookup scans its table in
 * order and returns the first match.
 */
#include "services/asset_kinds.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "services/failure_texts.h"

namespace velmora::services {

namespace {

// Limits are whole MiB: 2'097'152 is 2 × 1'048'576, matching limit_mib 2, and likewise 15 and 5.
constexpr std::array<AssetKind, 3> kKinds = {{
    {"image/", AssetType::image, 2'097'152, "图片", 2},
    {"video/", AssetType::video, 15'728'640, "视频", 15},
    {"audio/", AssetType::audio, 5'242'880, "音频", 5},
}};

constexpr std::array<MimeRow, 19> kMimeTable = {{
    {"image/png", "png"}, {"image/jpg", "jpg"},   {"image/jpeg", "jpg"},  {"image/gif", "gif"},
    {"image/bmp", "bmp"}, {"image/ico", "ico"},   {"image/webp", "webp"}, {"image/svg+xml", "svg"},
    {"video/mp4", "mp4"}, {"video/avi", "avi"},   {"video/webm", "webm"}, {"video/quicktime", "mov"},
    {"audio/mp3", "mp3"}, {"audio/mpeg", "mp3"},  {"audio/wav", "wav"},   {"audio/ogg", "ogg"},
    {"audio/aac", "aac"}, {"audio/flac", "flac"}, {"audio/webm", "weba"},
}};

}  // namespace

std::span<const AssetKind> asset_kinds() { return kKinds; }

std::span<const MimeRow> asset_mime_table() { return kMimeTable; }

const AssetKind* asset_kind_of(std::string_view mime_type) {
  // A text shorter than six bytes is taken whole, so "image/png" tests "image/" while "image"
  // matches no kind.
  std::string_view prefix = mime_type.substr(0, 6);
  for (const auto& kind : kKinds) {
    if (kind.prefix == prefix) return &kind;
  }
  return nullptr;
}

std::expected<std::string_view, std::string> mime_to_extension(std::string_view mime_type) {
  for (const auto& row : kMimeTable) {
    if (row.mime == mime_type) return row.extension;
  }
  return std::unexpected(fmt::format(services::texts::kUnsupportedMime, mime_type));
}

bool is_asset_extension(std::string_view extension) {
  // This tests extensions, not types: "jpg" passes and "jpeg" does not.
  return std::any_of(kMimeTable.begin(), kMimeTable.end(),
                     [&](const MimeRow& row) { return row.extension == extension; });
}

}  // namespace velmora::services
