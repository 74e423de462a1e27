// File-system helpers shared by every layer that creates folders under the data root.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::util {

// Creates `path` and any missing parents with mode 0700 (before the umask). A folder that
// already exists counts as created; anything else in the way is a failure (EEXIST for the
// path itself, ENOTDIR for a parent). Returns the errno of the failing mkdir/stat.
std::expected<void, int> make_dirs(const std::string& path);

// True when `name` can be one path component and nothing more: not empty, not "." or "..", and
// without "/", "\", ":" or NUL (a NUL would silently cut a POSIX path short).
bool is_plain_name(std::string_view name);

// Writes all of `data` to `fd`, retrying after EINTR and short writes. Returns 0 or the errno
// (EIO when write makes no progress).
int write_all(int fd, std::string_view data);

// The names of the entries of `folder` but "." and "..", in the folder's own order; the errno
// when it cannot be opened or read.
std::expected<std::vector<std::string>, int> list_folder_names(const std::string& folder);

// `base` + "/" + `name`.
std::string join_path(const std::string& base, std::string_view name);

}  // namespace velmora::util
