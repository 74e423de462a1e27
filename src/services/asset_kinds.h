// What a card may store: the three kinds with their per-file limits, the card quota and the MIME
// table that names each stored file's extension. Both tables are data; each has one lookup.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "models/assets.h"

namespace velmora::services {

struct AssetKind {
  std::string_view prefix;  // the first six bytes of a MIME type, e.g. "image/"
  AssetType type;
  std::uint64_t limit;    // bytes; a file of exactly this size passes
  std::string_view word;  // the kind as the size message names it
  unsigned limit_mib;     // the limit as the size message writes it
};

// One row of the MIME table: a type the store takes and its stored file's extension.
struct MimeRow {
  std::string_view mime;
  std::string_view extension;
};

// The three kinds, in the order they are tested.
std::span<const AssetKind> asset_kinds();

// The MIME table, in its order; several types may share an extension.
std::span<const MimeRow> asset_mime_table();

// The sum of `fileSize` over a card's index plus a new file must stay at or below this.
inline constexpr std::uint64_t kCardAssetQuota = 52'428'800;

// The kind of `mime_type` by its first six bytes (case-sensitive); null when it has none.
const AssetKind* asset_kind_of(std::string_view mime_type);

// The stored file's extension for a MIME type of the table (whole text, case-sensitive), else
// "不支持的 MIME 类型: {mime_type}".
std::expected<std::string_view, std::string> mime_to_extension(std::string_view mime_type);

// Whether `extension` is one that mime_to_extension gives.
bool is_asset_extension(std::string_view extension);

// a + b, or the top of the range when that would wrap.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum < a ? UINT64_MAX : sum;
}

}  // namespace velmora::services
