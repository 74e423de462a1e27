// The data root: "$XDG_DATA_HOME/Velmora" (absolute, non-empty), else "$HOME/.local/share/Velmora".
//
// Looked up anew at every call and never cached. Nothing here creates anything except
// ensure_data_dirs. Thread-safe as long as nobody changes the environment concurrently.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

inline constexpr const char kDataRootError[] = "无法获取应用数据目录";

// Where the data root lookup reads from; replaceable so that tests can make it fail.
struct RootLookup {
  // The value of an environment variable, or nothing when unset.
  std::function<std::optional<std::string>(const char* name)> env;
  // The current user's home folder from the passwd database, or nothing.
  std::function<std::optional<std::string>()> passwd_home;
};

// The process environment and getpwuid_r.
const RootLookup& system_root_lookup();

std::expected<std::string, std::string> data_root_dir(const RootLookup& lookup);
std::expected<std::string, std::string> data_root_dir();
std::expected<std::string, std::string> assets_root_dir(const RootLookup& lookup);
std::expected<std::string, std::string> assets_root_dir();
std::expected<std::string, std::string> exports_dir();
std::expected<std::string, std::string> i18n_cache_dir(const RootLookup& lookup);
std::expected<std::string, std::string> i18n_cache_dir();

// "创建目录失败 {path}: {system text}"
std::string format_create_dir_error(const std::string& path, int errnum);

// Creates the data root and its six folders in order: cards, 备份, logs, i18n, exports, assets.
// Every path is looked up before anything is created; stops at the first folder that fails.
std::expected<void, std::string> ensure_data_dirs(const RootLookup& lookup);
std::expected<void, std::string> ensure_data_dirs();

}  // namespace velmora
