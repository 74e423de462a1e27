/*
 * Maps language codes to cache file paths and checks that those paths stay in the cache folder
 * once links are resolved. Both resolvers build "{folder}/{code}.json", canonicalize the folder
 * and the file with realpath, and test containment by whole path components, yet return the joined
 * path rather than the canonical one. The folder is looked up through the given RootLookup at each
 * call. Only the target resolver creates it; the file resolver and the listing create nothing.
 */
#include "services/translation_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "util/fs.h"
#include "util/system_error.h"
#include "util/utf8.h"

namespace velmora::services {
namespace {

std::string file_name_of(std::string_view code) { return fmt::format("{}.json", code); }

std::expected<std::string, std::string> cache_folder(const RootLookup& lookup) { return i18n_cache_dir(lookup); }

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::expected<void, std::string> check_inside(const std::string& folder, const std::string& file) {
  if (!is_inside_folder(folder, file)) return std::unexpected(kOutsideCacheError);
  return {};
}

}  // namespace

std::expected<void, std::string> validate_lang_code(std::string_view code) {
  // The view is built with an explicit length of 4 so that the NUL byte is one of the searched
  // characters.
  if (code.find_first_of(std::string_view("/\\.\0", 4)) != std::string_view::npos)
    return std::unexpected(kLangCodeError);
  return {};
}

std::expected<std::string, std::string> canonicalize_path(const std::string& path) {
  // A null buffer makes realpath allocate the result, which the unique_ptr releases with free on
  // every return.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved)
    return std::unexpected(
        fmt::format("解析路径失败 {}: {}", util::to_valid_utf8(path), util::system_error_text(errno)));
  return std::string(resolved.get());
}

bool is_inside_folder(std::string_view folder, std::string_view file) {
  // The root needs its own case, since the general test would require the byte after "/" to be
  // another "/". With folder "/a/i18n", "/a/i18n/x.json" passes, while "/a/i18n2" fails on its
  // next byte.
  if (folder == "/") return file.starts_with('/');
  return file.starts_with(folder) && (file.size() == folder.size() || file[folder.size()] == '/');
}

std::expected<std::string, std::string> resolve_cache_file(std::string_view code, const RootLookup& lookup) {
  auto folder = cache_folder(lookup);
  if (!folder) return folder;
  std::string file = util::join_path(*folder, file_name_of(code));
  struct stat st {};
  // Checking existence first gives the missing-cache message instead of realpath's failure text.
  if (::stat(file.c_str(), &st) != 0) return std::unexpected(fmt::format("语言 '{}' 的缓存不存在", code));
  auto canonical_folder = canonicalize_path(*folder);
  if (!canonical_folder) return canonical_folder;
  auto canonical_file = canonicalize_path(file);
  if (!canonical_file) return canonical_file;
  if (auto inside = check_inside(*canonical_folder, *canonical_file); !inside) return std::unexpected(inside.error());
  return file;
}

std::expected<std::string, std::string> resolve_cache_target(std::string_view code, const RootLookup& lookup) {
  auto folder = cache_folder(lookup);
  if (!folder) return folder;
  if (auto made = util::make_dirs(*folder); !made)
    return std::unexpected(fmt::format("创建 i18n 缓存目录失败: {}", util::system_error_text(made.error())));
  const std::string name = file_name_of(code);
  std::string target = util::join_path(*folder, name);
  auto canonical_folder = canonicalize_path(*folder);
  if (!canonical_folder) return canonical_folder;
  std::string canonical_target;
  struct stat st {};
  // lstat does not follow a link, so a dangling link still counts as an existing entry, and its
  // failed realpath is reported.
  if (::lstat(target.c_str(), &st) == 0) {
    auto resolved = canonicalize_path(target);
    if (!resolved) return resolved;
    canonical_target = std::move(*resolved);
  } else {
    // With no entry yet, the future file's canonical path is the canonical folder plus the name.
    canonical_target = util::join_path(*canonical_folder, name);
  }
  if (auto inside = check_inside(*canonical_folder, canonical_target); !inside) return std::unexpected(inside.error());
  return target;
}

std::optional<std::string_view> cached_language_of(std::string_view entry_name) {
  const auto dot = entry_name.rfind('.');
  // "en.json" gives "en" and "a.b.json" gives "a.b", while ".json" and "en.JSON" give nothing.
  if (dot == std::string_view::npos || dot == 0 || entry_name.substr(dot + 1) != "json") return std::nullopt;
  std::string_view stem = entry_name.substr(0, dot);
  if (!util::is_valid_utf8(stem)) return std::nullopt;
  return stem;
}

std::expected<std::vector<std::string>, std::string> list_cached_languages(const RootLookup& lookup) {
  auto folder = cache_folder(lookup);
  if (!folder) return std::unexpected(std::move(folder.error()));
  std::vector<std::string> codes;
  struct stat st {};
  if (::stat(folder->c_str(), &st) != 0) return codes;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder->c_str()));
  if (!dir) return std::unexpected(fmt::format("读取 i18n 缓存目录失败: {}", util::system_error_text(errno)));
  for (;;) {
    // readdir returns NULL both at the end and on error, so errno is cleared before each call to
    // tell the two apart.
    errno = 0;  // NULL alone means the end
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(fmt::format("读取目录条目失败: {}", util::system_error_text(errno)));
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (auto code = cached_language_of(name)) codes.emplace_back(*code);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace velmora::services
