// get_app_paths: the data root and four of its folders, as text.
#pragma once

#include <expected>
#include <string>

#include "core/data_root.h"
#include "models/settings.h"

namespace velmora {

class Router;

// Looks the data root up five times (once per path), joins "cards", "备份", "logs" and "i18n",
// and makes each path valid UTF-8 (each maximal ill-formed subsequence becomes U+FFFD). Creates
// nothing and reads no file. The first failed lookup fails the whole call with its text.
std::expected<AppPaths, std::string> get_app_paths(const RootLookup& lookup = system_root_lookup());

void register_app_paths_commands(Router& router);

}  // namespace velmora
