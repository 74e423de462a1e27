/*
 * Tests select_default_model, which parses the "models" settings row as a JSON list of entries and
 * returns the first whose modelId equals the "default_model_id" row, otherwise the first entry.
 */
#include "services/default_model.h"

#include <gtest/gtest.h>

namespace velmora::services {
namespace {

// Fills every field an entry needs, so only the id and name vary.
std::string entry(const std::string& id, const std::string& name) {
  return R"({"modelId":")" + id + R"(","alias":"a","apiKey":"k","apiBaseUrl":"u","modelName":")" + name +
         R"(","inputPricePerMillion":0,"outputPricePerMillion":0,"contextWindowSize":0,"enableAdvancedTokenStats":false})";
}

TEST(SelectDefaultModel, Choice) {
  struct Case {
    const char* what;
    std::string models;
    std::optional<std::string> default_id;  // nullopt: no row
    const char* chosen;                     // modelName
  };
  // A missing default row acts as an empty id, so an entry with id "" wins over the first; ids
  // match byte for byte, so "B" is not "b".
  const Case cases[] = {
      {"named", "[" + entry("a", "first") + "," + entry("b", "second") + "]", "b", "second"},
      {"names none", "[" + entry("a", "first") + "," + entry("b", "second") + "]", "c", "first"},
      {"shared id", "[" + entry("x", "first") + "," + entry("b", "second") + "," + entry("b", "third") + "]", "b",
       "second"},
      {"no row, an empty id", "[" + entry("a", "first") + "," + entry("", "empty") + "]", std::nullopt, "empty"},
      {"no row", "[" + entry("a", "first") + "," + entry("b", "second") + "]", std::nullopt, "first"},
      {"byte for byte", "[" + entry("a", "first") + "," + entry("B", "second") + "]", "b", "first"},
  };
  for (const Case& c : cases) {
    db::SettingsMap rows{{"models", c.models}};
    if (c.default_id) rows.emplace("default_model_id", *c.default_id);
    auto model = select_default_model(rows);
    ASSERT_TRUE(model.has_value()) << c.what << ": " << model.error();
    EXPECT_EQ(model->model_name, c.chosen) << c.what;
  }
}

// A missing models row and an empty list give the same message; a malformed entry reports the
// parser's missing-field error with its position.
TEST(SelectDefaultModel, Errors) {
  const std::string none = "未配置 AI 模型，请先在设置中添加模型";
  EXPECT_EQ(select_default_model({}).error(), none);
  EXPECT_EQ(select_default_model({{"models", "[]"}, {"default_model_id", "a"}}).error(), none);
  EXPECT_EQ(select_default_model({{"models", "[" + entry("a", "x") + R"(,{"modelId":"b"}])"}}).error(),
            "解析模型配置失败: missing field `alias` at line 1 column 196");
}

}  // namespace
}  // namespace velmora::services
