/*
 * Tests the world-book trigger command through a wrapper that turns each result into "true",
 * "false" or "ERR " plus the error text, so every case is one string comparison. Keyword mode
 * expects a JSON array of strings, a mode spelled exactly "or" or "and", and case-sensitive
 * substring search; regex mode reads only the pattern.
 */
#include "commands/world_book.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::string run(const char* keywords, const char* mode, const char* text, bool regex = false,
                const char* pattern = "(") {
  auto r = test_world_book_trigger({text, keywords, mode, regex, pattern});
  return r ? (*r ? "true" : "false") : "ERR " + r.error();
}

TEST(TriggerKeywords, Table) {
  struct Case {
    const char* keywords;
    const char* mode;
    const char* text;
    const char* result;
  };
  // An empty array gives false even with the unknown mode "x", so no mode error is raised when
  // there are no keywords; the empty keyword is a substring of any text, so it matches "" under
  // both modes.
  const Case cases[] = {
      {R"(["龙","剑"])", "or", "龙与剑", "true"},
      {R"(["龙","剑"])", "and", "龙与剑", "true"},
      {R"(["龙","剑"])", "or", "只有龙", "true"},
      {R"(["龙","剑"])", "and", "只有龙", "false"},
      {R"(["剑","龙"])", "or", "nothing", "false"},
      {R"(["Dragon"])", "or", "dragon", "false"},
      {R"(["ragon"])", "or", "dragons", "true"},
      {R"([" dragon"])", "or", "dragon", "false"},
      {R"(["a","a"])", "and", "a", "true"},
      {R"([])", "x", "x", "false"},
      {R"([])", "or", "", "false"},
      {R"([""])", "or", "", "true"},
      {R"([""])", "and", "", "true"},
      {R"(["", "z"])", "and", "abc", "false"},
      {R"(["龙"])", "OR", "龙", "ERR 未知的匹配模式: OR"},
      {R"(["龙"])", "", "龙", "ERR 未知的匹配模式: "},
      {R"(["龙"])", " or ", "龙", "ERR 未知的匹配模式:  or "},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.keywords, c.mode, c.text), c.result) << c.keywords << " " << c.mode;
}

TEST(TriggerKeywords, Errors) {
  EXPECT_EQ(run("[1]", "or", "x"),
            "ERR 解析关键词 JSON 失败: invalid type: integer `1`, expected a string at line 1 column 2");
  EXPECT_EQ(run("bad", "or", "x"), "ERR 解析关键词 JSON 失败: expected value at line 1 column 1");
  EXPECT_TRUE(run(R"({"a":"b"})", "or", "x").starts_with("ERR 解析关键词 JSON 失败: invalid type"));
}

TEST(TriggerRegex, OnlyThePatternCounts) {
  EXPECT_EQ(run("not json", "??", "大龙", true, R"(\w)"), "true");
  EXPECT_EQ(run("not json", "??", "abc", true, "^b"), "false");
  EXPECT_EQ(run("not json", "??", "abc", true, "("), "ERR 正则表达式无效: missing ): (");
  EXPECT_EQ(run(R"(["x"])", "or", "x", false, "("), "true");  // a broken pattern is ignored
}

}  // namespace
}  // namespace velmora
