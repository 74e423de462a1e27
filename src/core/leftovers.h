// What a killed write leaves under the data root, and its removal.
//
// A write that runs to its end, or fails, removes its own temporary file; only a process killed
// in the middle leaves one, which nothing lists or reads. The temporary names, by folder:
//
//   cards/{cardId}.rp-card.tmp                               a card file's (its next save reuses it)
//   备份/{cardId}_{%Y%m%d_%H%M%S}.rp-card.json.{16 hex}.tmp   a backup's
//   i18n/.{16 hex}.tmp                                        a language pack's
//   assets/{cardId}/metadata.json.tmp                         an asset index's
//
// ({16 hex}: lower-case hex digits, see exclusive_temp_stem.) A kill can also leave a media file
// that its index never listed; the asset store removes those itself. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Logger;

// The ending of a card file's name and of a backup's.
inline constexpr std::string_view kCardFileSuffix = ".rp-card.json";
// The ending of a card file's temporary name, "{cardId}.rp-card.tmp".
inline constexpr std::string_view kCardTempSuffix = ".rp-card.tmp";
// The temporary name of a card's asset index, beside it.
inline constexpr std::string_view kAssetIndexTempName = "metadata.json.tmp";

// Unlinks `path`, a leftover. A path that does not exist (ENOENT, or ENOTDIR for a parent that is
// not a folder) is no failure; any other failure is logged at WARN as
// "清理残留文件失败 {path}: {system text}" and goes no further.
void remove_leftover(const std::string& path, Logger& logger);

// The names in `folder` (list_folder_names), to look for leftovers among. A missing folder has
// none; one that cannot be read has none and is logged like a failed removal.
std::vector<std::string> leftover_candidates(const std::string& folder, Logger& logger);

// Removes every entry of the four temporary shapes above from the data root `root`, and nothing
// else: the card id must be a plain name and the stamp of the shape written. For set-up, before
// any command runs. Never fails: a folder that cannot be read is logged like a failed removal,
// and a missing one is skipped.
void remove_write_leftovers(const std::string& root, Logger& logger);

}  // namespace velmora
