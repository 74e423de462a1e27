// The translation cache's file names: the language-code check, the two checks that keep every
// cache file inside "{data root}/i18n", and the listing of cached languages.
//
// A cache file is "{data root}/i18n/{code}.json". The data root is looked up afresh at every
// call. Every function is thread-safe; none holds state.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_root.h"

namespace velmora::services {

inline constexpr char kLangCodeError[] = "语言代码不能包含路径分隔符或点号";
inline constexpr char kOutsideCacheError[] = "路径校验失败：文件不在缓存目录内";

// Refuses a code holding the byte "/", "\", "." or NUL; everything else passes, "" included.
// With the suffix ".json" an accepted code is always one plain file name.
std::expected<void, std::string> validate_lang_code(std::string_view code);

// realpath(3) of `path`. Failure: "解析路径失败 {path}: {system text}", the path shown with each
// maximal ill-formed UTF-8 subsequence as U+FFFD.
std::expected<std::string, std::string> canonicalize_path(const std::string& path);

// Whether the canonical `file` lies in the canonical `folder` (or is that folder), judged by whole
// components: "/a/i18n2/x.json" is not inside "/a/i18n".
bool is_inside_folder(std::string_view folder, std::string_view file);

// The joined path of the existing cache file of `code` (already validated), for reading and
// deleting; links are followed and must end inside the cache folder. Failures, in order:
// "无法获取应用数据目录"; "语言 '{code}' 的缓存不存在" when stat fails for any reason;
// canonicalize_path's text for the folder, then the file; kOutsideCacheError. Creates nothing.
std::expected<std::string, std::string> resolve_cache_file(std::string_view code,
                                                           const RootLookup& lookup = system_root_lookup());

// The joined path of the cache file of `code` (already validated) about to be written. Creates
// the cache folder (mode 0700): "创建 i18n 缓存目录失败: {system text}". An existing entry of that
// name, a dangling link included, must resolve inside the folder ("解析路径失败 …" when it does not
// resolve); any lstat failure counts as no entry. Then kOutsideCacheError.
std::expected<std::string, std::string> resolve_cache_target(std::string_view code,
                                                             const RootLookup& lookup = system_root_lookup());

// The language code a folder entry names: the bytes before the last ".", when that dot is not the
// first byte and exactly "json" follows it, and when those bytes are valid UTF-8. Else nothing.
std::optional<std::string_view> cached_language_of(std::string_view entry_name);

// The codes of every entry of the cache folder that cached_language_of accepts (of any kind), in
// byte order. A missing folder (stat fails) gives none and creates nothing. Failures:
// "无法获取应用数据目录", "读取 i18n 缓存目录失败: {}" (opendir), "读取目录条目失败: {}" (readdir).
std::expected<std::vector<std::string>, std::string> list_cached_languages(
    const RootLookup& lookup = system_root_lookup());

}  // namespace velmora::services
