// File-system helpers shared by every layer that creates folders under the data root.
#pragma once

#include <expected>
#include <string>

namespace velmora {

// Creates `path` and any missing parents with mode 0700 (before the umask). A folder that
// already exists counts as created; anything else in the way is a failure (EEXIST for the
// path itself, ENOTDIR for a parent). Returns the errno of the failing mkdir/stat.
std::expected<void, int> make_dirs(const std::string& path);

// `base` + "/" + `name`.
std::string join_path(const std::string& base, std::string_view name);

}  // namespace velmora
