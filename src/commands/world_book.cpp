/*
 * Decides whether a world-book entry's trigger fires on a sample text, either by a Unicode regex
 * search or by matching keywords from a JSON list. test_world_book_trigger picks the path from
 * regex_enabled; the keyword path parses the list and hands it to match_trigger_keywords. The
 * registered handler reads all five arguments on every call and returns the result as a boolean
 * reply.
 */
#include "commands/world_book.h"

#include <fmt/format.h>
#include <string.h>  // memmem

#include "core/router.h"
#include "models/settings.h"
#include "services/unicode_regex.h"

namespace velmora {

namespace {

// glibc's memmem stays linear in the worst case (Two-Way); std::string_view::find does not.
bool occurs(std::string_view text, std::string_view keyword) {
  // The empty keyword is settled here, so that result does not depend on how memmem treats an
  // empty needle.
  if (keyword.empty()) return true;
  return ::memmem(text.data(), text.size(), keyword.data(), keyword.size()) != nullptr;
}

}  // namespace

std::expected<bool, std::string> match_trigger_keywords(std::string_view text, const std::vector<std::string>& keywords,
                                                        std::string_view mode) {
  // Checked before the mode, so an unknown mode with no keywords gives false rather than an error.
  if (keywords.empty()) return false;
  if (mode == "or") {
    for (const std::string& keyword : keywords)
      if (occurs(text, keyword)) return true;
    return false;
  }
  if (mode == "and") {
    for (const std::string& keyword : keywords)
      if (!occurs(text, keyword)) return false;
    return true;
  }
  // Reached only with a non-empty keyword list.
  return std::unexpected(fmt::format("未知的匹配模式: {}", mode));
}

std::expected<bool, std::string> test_world_book_trigger(const TriggerTest& test) {
  // The regex path reads neither the keywords nor the mode, so a malformed keywords JSON causes no
  // error here.
  if (test.regex_enabled) return services::unicode_regex_search(test.test_text, test.regex_pattern);
  auto keywords = strings_from_json(test.keywords_json);
  if (!keywords) return std::unexpected(fmt::format("解析关键词 JSON 失败: {}", keywords.error()));
  return match_trigger_keywords(test.test_text, *keywords, test.mode);
}

void register_world_book_commands(Router& router) {
  router.add("test_world_book_trigger", [](Call& call) -> Outcome {
    auto fired = test_world_book_trigger({call.text("testText"), call.text("keywordsJson"), call.text("mode"),
                                          call.boolean("regexEnabled"), call.text("regexPattern")});
    if (!fired) return std::unexpected(std::move(fired.error()));
    return Reply::boolean(*fired);
  });
}

}  // namespace velmora
