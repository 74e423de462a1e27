/*
 * Stores and produces interface-language packs. The cache commands validate the language code
 * first, resolve the pack's path through the data-root lookup, then read, write or unlink it;
 * every write goes through write_pack and so through replace_file_durably. ai_translate chains the
 * default model, the input checks, a prompt and compact request body, one model request,
 * extraction or repair of the answer's JSON object and a durable write, returning the bytes it
 * stored.
 */
#include "commands/i18n.h"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "commands/outcome.h"
#include "core/durable_file.h"
#include "core/router.h"
#include "core/state.h"
#include "json/document.h"
#include "json/writer.h"
#include "models/settings.h"
#include "services/ai_reply_json.h"
#include "services/default_model.h"
#include "services/model_answer.h"
#include "services/translation_cache.h"
#include "services/utf8_file.h"
#include "util/system_error.h"

namespace velmora {
namespace {

using services::resolve_cache_file;
using services::resolve_cache_target;
using services::validate_lang_code;

constexpr std::string_view kNotObjectError = "texts_json 必须是 JSON 对象（key-value 格式）";
constexpr std::string_view kAnswerShapeError = "AI 响应格式异常：无法提取翻译内容";

// Wraps a message as the failure of any std::expected whose error type is std::string, so each
// early return stays one line.
std::unexpected<std::string> error_of(std::string text) { return std::unexpected(std::move(text)); }

// The durable write shared by the save and ai_translate; `phrase` holds one "{}" for the cause.
std::expected<void, std::string> write_pack(const std::string& path, std::string_view bytes,
                                            fmt::format_string<std::string> phrase) {
  // Only errnum from the failure is used; its readable text fills the phrase's single {}.
  if (auto done = replace_file_durably(path, bytes); !done)
    return error_of(fmt::format(phrase, util::system_error_text(done.error().errnum)));
  return {};
}

// The object the answer holds, as it will be stored: extracted, and repaired when it does not
// parse. The failure carries the first parse's message.
std::expected<std::string, std::string> translated_object(std::string_view answer) {
  // A failed extraction passes its own message on unchanged.
  auto extracted = services::extract_json_from_ai_reply(answer);
  if (!extracted) return error_of(std::move(extracted.error()));
  auto valid = json::check_syntax(*extracted);
  // Text that already parses is stored exactly as extracted.
  if (valid) return std::string(*extracted);
  // Only an extract that fails the syntax check reaches repair_truncated_json; if the repair
  // yields nothing, the error below reports the first check's message.
  if (auto repaired = services::repair_truncated_json(*extracted)) return std::move(*repaired);
  return error_of(fmt::format("AI 返回的翻译结果不是有效 JSON: {}", valid.error()));
}

}  // namespace

std::expected<std::string, std::string> get_cached_translation(std::string_view lang, const RootLookup& lookup) {
  if (auto ok = validate_lang_code(lang); !ok) return error_of(std::move(ok.error()));
  // A failed lookup is returned as is, since path already has the function's result type.
  auto path = resolve_cache_file(lang, lookup);
  if (!path) return path;
  return services::read_utf8_file(*path, "读取翻译缓存失败");
}

std::expected<void, std::string> save_translation_cache(std::string_view lang, std::string_view translations_json,
                                                        const RootLookup& lookup) {
  if (auto ok = validate_lang_code(lang); !ok) return error_of(std::move(ok.error()));
  if (auto valid = json::check_syntax(translations_json); !valid)
    return error_of(fmt::format("翻译缓存 JSON 格式无效: {}", valid.error()));
  // Writes resolve through resolve_cache_target, reads and deletion through resolve_cache_file.
  auto path = resolve_cache_target(lang, lookup);
  if (!path) return error_of(std::move(path.error()));
  return write_pack(*path, translations_json, "写入完整翻译缓存失败: {}");
}

std::expected<void, std::string> delete_language_cache(std::string_view lang, const RootLookup& lookup) {
  if (auto ok = validate_lang_code(lang); !ok) return error_of(std::move(ok.error()));
  auto path = resolve_cache_file(lang, lookup);
  if (!path) return error_of(std::move(path.error()));
  // unlink removes a symbolic link itself rather than its target; a missing file fails with
  // errno's text.
  if (::unlink(path->c_str()) != 0)
    return error_of(fmt::format("删除语言缓存失败: {}", util::system_error_text(errno)));
  return {};
}

std::string build_translation_prompt(std::string_view target_lang, std::string_view texts_json) {
  constexpr std::string_view kHead = "请将以下 JSON 中的所有值翻译为";
  constexpr std::string_view kRules = "，保持 key 不变，只翻译 value。\n返回纯 JSON 格式，不要包含任何其他文字。\n\n";
  std::string prompt;
  // Reserving the exact sum of the four parts means the appends below never reallocate.
  prompt.reserve(kHead.size() + target_lang.size() + kRules.size() + texts_json.size());
  prompt.append(kHead).append(target_lang).append(kRules).append(texts_json);
  return prompt;
}

std::string build_translation_body(std::string_view model_name, std::string_view prompt) {
  // Escaping a JSON text as a string adds a backslash per quote: room for one in four bytes.
  json::Writer w(false, prompt.size() + prompt.size() / 4 + model_name.size() + 128);
  // Keys are written in byte order (max_tokens, messages, model, stream), the same layout the
  // nlohmann bodies produce.
  w.begin_object();
  w.key("max_tokens");
  w.unsigned_integer(4096);
  w.key("messages");
  w.begin_array();
  w.element();
  w.begin_object();
  w.key("content");
  w.string(prompt);
  w.key("role");
  w.string("user");
  w.end_object();
  w.end_array();
  w.key("model");
  w.string(model_name);
  w.key("stream");
  w.boolean(false);
  w.end_object();
  return std::move(w).take();
}

std::expected<std::string, std::string> ai_translate(DbState& db, std::string_view texts_json,
                                                     std::string_view target_lang) {
  // The lock is held only inside read_default_model; the checks and the slow request below run
  // without it.
  auto model = services::read_default_model(db);  // the only step under the lock
  if (!model) return error_of(std::move(model.error()));

  // The syntax check comes first because the '{' test below needs a non-blank character, which any
  // syntax-valid JSON text has.
  if (auto valid = json::check_syntax(texts_json); !valid)
    return error_of(fmt::format("输入 texts_json 格式无效: {}", valid.error()));
  // Skips leading JSON white space and requires an object; e.g. " [1]" passes the syntax check but
  // fails here.
  if (texts_json.substr(texts_json.find_first_not_of(" \t\n\r")).front() != '{')
    return error_of(std::string(kNotObjectError));

  // target_lang enters the prompt verbatim; its code is checked only after the prompt is built.
  const std::string prompt = build_translation_prompt(target_lang, texts_json);
  // Before the request: an answer that could not be stored would be paid for and thrown away.
  if (auto ok = validate_lang_code(target_lang); !ok) return error_of(std::move(ok.error()));

  // A failed request, a non-2xx status or an answer without content each fails here, with the
  // matching one of the three texts given.
  auto answer = services::request_answer(*model, build_translation_body(model->model_name, prompt),
                                         {"翻译请求失败", "翻译请求失败 ({}): {}", kAnswerShapeError});
  if (!answer) return answer;
  // The object may be the repaired form, so the bytes stored and returned can differ from the raw
  // answer.
  auto result = translated_object(*answer);
  if (!result) return result;

  // Resolved only once a usable answer exists; this call uses the default root lookup.
  auto path = resolve_cache_target(target_lang);
  if (!path) return error_of(std::move(path.error()));
  if (auto written = write_pack(*path, *result, "写入翻译缓存失败: {}"); !written)
    return error_of(std::move(written.error()));
  return result;
}

void register_i18n_commands(Router& router) {
  router.add("list_cached_languages", [](Call&) -> Outcome {
    // The language codes reach the page as a JSON list of strings.
    auto codes = services::list_cached_languages();
    if (!codes) return std::unexpected(std::move(codes.error()));
    return Reply::list(strings_to_json(*codes));
  });
  router.add("get_cached_translation",
             [](Call& call) { return text_outcome(get_cached_translation(call.text("lang"))); });
  router.add("save_translation_cache", [](Call& call) {
    return null_outcome(save_translation_cache(call.text("lang"), call.text("translationsJson")));
  });
  router.add("delete_language_cache",
             [](Call& call) { return null_outcome(delete_language_cache(call.text("lang"))); });
  router.add("ai_translate", [](Call& call) {
    return text_outcome(ai_translate(call.db(), call.text("textsJson"), call.text("targetLang")));
  });
}

}  // namespace velmora
