/*
 * Computes the data root and its folders as text paths, and registers the command that replies
 * with them as a record.
 */
#include "commands/app_paths.h"

#include <array>
#include <string_view>

#include "core/router.h"
#include "util/fs.h"
#include "util/utf8.h"

namespace velmora {

std::expected<AppPaths, std::string> get_app_paths(const RootLookup& lookup) {
  struct Folder {
    std::string AppPaths::*field;
    std::string_view name;  // empty: the data root itself
  };
  // Each entry pairs a member pointer with its folder name, so a single loop fills all five
  // fields.
  static constexpr std::array<Folder, 5> kFolders = {{
      {&AppPaths::app_data_dir, ""},
      {&AppPaths::cards_dir, "cards"},
      {&AppPaths::backups_dir, "备份"},
      {&AppPaths::logs_dir, "logs"},
      {&AppPaths::i18n_cache_dir, "i18n"},
  }};
  AppPaths paths;
  for (const auto& folder : kFolders) {
    // The root is looked up again on every pass, and a failure on any pass discards the paths
    // already filled.
    auto root = data_root_dir(lookup);
    if (!root) return std::unexpected(std::move(root.error()));
    paths.*folder.field = util::to_valid_utf8(folder.name.empty() ? *root : util::join_path(*root, folder.name));
  }
  return paths;
}

void register_app_paths_commands(Router& router) {
  router.add("get_app_paths", [](Call&) -> Outcome {
    auto paths = get_app_paths();
    if (!paths) return std::unexpected(std::move(paths.error()));
    return Reply::record(app_paths_to_json(*paths));
  });
}

}  // namespace velmora
