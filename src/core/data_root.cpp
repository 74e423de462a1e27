/*
 * Resolves the per-user data root and its subfolders from a replaceable lookup of environment and
 * passwd data, and creates them. Every path function calls data_root_dir afresh, and
 * ensure_data_dirs resolves all seven paths before making any folder.
 */
#include "core/data_root.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "util/fs.h"
#include "util/system_error.h"

namespace velmora {

namespace {

// Only a present, non-empty value starting with '/' counts; an unset, empty or relative value
// falls through to the next source.
bool is_absolute(const std::optional<std::string>& p) { return p && !p->empty() && (*p)[0] == '/'; }

std::optional<std::string> read_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> read_passwd_home() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // Starts from the system's size hint or 16384 bytes; on ERANGE the buffer doubles (16384, 32768,
  // and so on) until it reaches 1 MiB, after which ERANGE returns nothing.
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  while (true) {
    int rc = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
    if (rc == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || pw.pw_dir == nullptr) return std::nullopt;
    return std::string(pw.pw_dir);
  }
}

std::expected<std::string, std::string> root_child(std::string_view name,
                                                   const RootLookup& lookup = system_root_lookup()) {
  auto root = data_root_dir(lookup);
  if (!root) return root;
  return util::join_path(*root, name);
}

}  // namespace

const RootLookup& system_root_lookup() {
  static const RootLookup lookup{read_env, read_passwd_home};
  return lookup;
}

std::expected<std::string, std::string> data_root_dir(const RootLookup& lookup) {
  // For example, a relative XDG_DATA_HOME is ignored, and an empty HOME falls back to the passwd
  // home.
  if (auto xdg = lookup.env("XDG_DATA_HOME"); is_absolute(xdg)) return util::join_path(*xdg, "Velmora");
  auto home = lookup.env("HOME");
  if (!is_absolute(home)) home = lookup.passwd_home();
  if (!is_absolute(home)) return std::unexpected(kDataRootError);
  return util::join_path(util::join_path(*home, ".local/share"), "Velmora");
}

std::expected<std::string, std::string> data_root_dir() { return data_root_dir(system_root_lookup()); }
std::expected<std::string, std::string> assets_root_dir(const RootLookup& lookup) {
  return root_child("assets", lookup);
}
std::expected<std::string, std::string> assets_root_dir() { return assets_root_dir(system_root_lookup()); }
// Unlike its neighbours this has no lookup overload and always uses the system lookup.
std::expected<std::string, std::string> exports_dir() { return root_child("exports"); }
std::expected<std::string, std::string> i18n_cache_dir(const RootLookup& lookup) { return root_child("i18n", lookup); }
std::expected<std::string, std::string> i18n_cache_dir() { return i18n_cache_dir(system_root_lookup()); }

std::string format_create_dir_error(const std::string& path, int errnum) {
  return fmt::format("创建目录失败 {}: {}", path, util::system_error_text(errnum));
}

std::expected<void, std::string> ensure_data_dirs() { return ensure_data_dirs(system_root_lookup()); }

std::expected<void, std::string> ensure_data_dirs(const RootLookup& lookup) {
  // Each path from a lookup of its own, all before anything is created.
  std::array<std::string, 7> paths;
  std::size_t n = 0;
  for (auto path :
       {data_root_dir(lookup), root_child("cards", lookup), root_child("备份", lookup), root_child("logs", lookup),
        root_child("i18n", lookup), root_child("exports", lookup), assets_root_dir(lookup)}) {
    // A failed lookup returns before make_dirs runs, so nothing is created when any path cannot be
    // resolved.
    if (!path) return std::unexpected(path.error());
    paths[n++] = std::move(*path);
  }
  for (const auto& path : paths) {
    // Folders are made in the listed order, root first; the first failure stops the loop and
    // reports that path with the system error text.
    if (auto made = util::make_dirs(path); !made) return std::unexpected(format_create_dir_error(path, made.error()));
  }
  return {};
}

}  // namespace velmora
