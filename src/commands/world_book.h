// The world-book trigger test: does one entry's trigger fire on a sample text? Pure; thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Router;

// The keyword rule. An empty list is false whatever `mode` holds; "or": some keyword occurs (the
// first hit ends the search); "and": every keyword occurs (the first miss ends it); any other mode
// gives "未知的匹配模式: {mode}". A keyword occurs when it is a byte-exact substring of `text`;
// the empty keyword occurs in every text. Each search is linear in the text and the keyword.
std::expected<bool, std::string> match_trigger_keywords(std::string_view text, const std::vector<std::string>& keywords,
                                                        std::string_view mode);

struct TriggerTest {
  std::string_view test_text;
  std::string_view keywords_json;  // read only when !regex_enabled
  std::string_view mode;           // read only when !regex_enabled
  bool regex_enabled = false;
  std::string_view regex_pattern;  // read only when regex_enabled
};

// The command's body. Errors: "正则表达式无效: {}", "解析关键词 JSON 失败: {}",
// "未知的匹配模式: {}".
std::expected<bool, std::string> test_world_book_trigger(const TriggerTest& test);

void register_world_book_commands(Router& router);

}  // namespace velmora
