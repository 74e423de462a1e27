// Interface languages: the translation cache commands (list, get, save, delete) and ai_translate,
// which has the default chat model translate one batch of interface texts and caches the result.
//
// A cache file "{data root}/i18n/{lang}.json" holds the text it was given, byte for byte. Every
// write goes through a temporary file of its own and a rename, so a reader sees a whole pack and a
// failed write leaves the previous one intact. Nothing here holds state; every function is
// thread-safe, and writes of one language are not serialised (the last rename wins).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_root.h"

namespace velmora {

class DbState;
class Router;

// The pack of `lang` as stored. Fails on the code, the lookup, the file checks, or with
// "读取翻译缓存失败: {cause}" when the file cannot be read or is not valid UTF-8.
std::expected<std::string, std::string> get_cached_translation(std::string_view lang,
                                                               const RootLookup& lookup = system_root_lookup());

// Stores `translations_json` (one JSON value, JSON white space around it allowed) as the pack of
// `lang`. The code and the syntax are checked before the disk is touched ("翻译缓存 JSON 格式无效:
// {}"); the folder is created when missing; a failed write gives "写入完整翻译缓存失败: {cause}".
std::expected<void, std::string> save_translation_cache(std::string_view lang, std::string_view translations_json,
                                                        const RootLookup& lookup = system_root_lookup());

// Unlinks the pack of `lang` (a link itself, never its target): "删除语言缓存失败: {cause}".
std::expected<void, std::string> delete_language_cache(std::string_view lang,
                                                       const RootLookup& lookup = system_root_lookup());

// The prompt: the fixed request with `target_lang` and `texts_json` inserted unchanged.
std::string build_translation_prompt(std::string_view target_lang, std::string_view texts_json);

// The compact request body, keys in byte order: max_tokens 4096, one user message, the model,
// stream false.
std::string build_translation_body(std::string_view model_name, std::string_view prompt);

// The whole command: the default model (under the db lock, nothing else is), the texts check, the
// prompt, the code check (before anything is sent), one non-streamed request (no time-out but the
// transport's limit on connecting, no stop), the answer's object (extracted, repaired when cut
// off), its durable write to the cache of `target_lang`. Returns exactly the bytes written. Never
// reads GenerationFlag.
std::expected<std::string, std::string> ai_translate(DbState& db, std::string_view texts_json,
                                                     std::string_view target_lang);

void register_i18n_commands(Router& router);

}  // namespace velmora
