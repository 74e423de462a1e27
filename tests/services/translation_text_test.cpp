// The pure parts of interface translation: the code check, the inside test, the listing's name
// rule, the choice of the default model, and extraction and repair of the model's answer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "services/ai_reply_json.h"
#include "services/translation_cache.h"
#include "support/temp_dir.h"

namespace velmora::services {
namespace {

using namespace std::string_literals;

TEST(LangCode, Table) {
  for (std::string code : {""s, " "s, "中文"s, "C:x"s, "zh-CN"s, std::string(251, 'a')})
    EXPECT_TRUE(validate_lang_code(code).has_value()) << code;
  for (std::string code : {"pt.BR"s, "../x"s, "a\\b"s, "a/b"s, "."s, "x\0"s})
    EXPECT_EQ(validate_lang_code(code).error(), "语言代码不能包含路径分隔符或点号") << code;
}

TEST(InsideTest, ComparesWholeComponents) {
  EXPECT_TRUE(is_inside_folder("/d/i18n", "/d/i18n/x.json"));
  EXPECT_TRUE(is_inside_folder("/d/i18n", "/d/i18n"));
  EXPECT_TRUE(is_inside_folder("/", "/x.json"));
  EXPECT_FALSE(is_inside_folder("/d/i18n", "/d/i18n2/x.json"));
  EXPECT_FALSE(is_inside_folder("/d/i18n", "/d/x.json"));
}

TEST(ListingNames, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"fr.json", "fr"}, {"Zh.json", "Zh"},     {"pt.BR.json", "pt.BR"}, {"..json", "."},
      {"ja.JSON", {}},   {"notes.txt", {}},     {".json", {}},           {"x.", {}},
      {"json", {}},      {"\xff\xfe.json", {}}, {"中文.json", "中文"},
  };
  for (const auto& [name, code] : cases) {
    auto got = cached_language_of(name);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, code) << name;
  }
}

TEST(Listing, FolderEntriesOfAnyKindSortedByBytes) {
  testing::TempDataRoot home;
  const std::string folder = home / "i18n";
  ASSERT_EQ(::mkdir(home.root().c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const char* name : {"fr.json", "de.json", "Zh.json", "ja.JSON", "notes.txt", "pt.BR.json", ".json"})
    testing::write_file(folder + "/" + name, "{}");
  ASSERT_EQ(::mkdir((folder + "/x.json").c_str(), 0700), 0);
  EXPECT_EQ(list_cached_languages().value(), (std::vector<std::string>{"Zh", "de", "fr", "pt.BR", "x"}));
}

TEST(Extraction, Table) {
  const std::string obj = R"({"a":"b"})";
  const std::pair<std::string, std::string> cases[] = {
      {"  \u3000" + obj + "\n ", obj},
      {"```json\n" + obj + "\n```", obj},
      {"```json\r\n" + obj + "\r\n```\r\n", obj},
      {"好的：\n" + obj + "\n希望有帮助。", obj},
      {"```json\n" + obj + "\n", obj},         // cut before the closing fence: brace span
      {"```\n{\"a\":1} x\n```", "{\"a\":1}"},  // inside is not "{…}": brace span of the whole
      {"\uFEFF" + obj, obj},                   // a BOM is not white space: brace span
      {"\u00a0\u2028" + obj + "\u2028", obj},
  };
  for (const auto& [reply, want] : cases) EXPECT_EQ(extract_json_from_ai_reply(reply).value(), want) << reply;
}

TEST(Extraction, Errors) {
  for (const char* reply : {"```\n[1]\n```", "}{", "", "no braces", "{ never closed"})
    EXPECT_EQ(extract_json_from_ai_reply(reply).error(), "无法从 AI 响应中提取有效的 JSON") << reply;
}

TEST(Repair, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a":{"b":1})", R"({"a":{"b":1}})"},                       // missing outer brace
      {R"({"a":"x {n} y)", R"({"a":"x {n} y"})"},                    // cut inside a string with braces
      {R"({"一":"中文文本","二":)", R"({"一":"中文文本"})"},         // cut at the comma's byte offset
      {R"({"a":"b","c":"d\)", R"({"a":"b"})"},                       // step 3 fails, step 4 holds
      {R"({"a":"}, {","b":"\" ,",)", R"({"a":"}, {","b":"\" ,"})"},  // structure inside strings ignored
      {" \n{\"a\":[1,2],\"b\":", R"({"a":[1,2]})"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(repair_truncated_json(text), want) << text;
}

TEST(Repair, NoResult) {
  for (const char* text : {"[1]", "", "   ", R"({"a" "b"})", R"({"a":1)x)"})
    EXPECT_FALSE(repair_truncated_json(text)) << text;
}

}  // namespace
}  // namespace velmora::services
