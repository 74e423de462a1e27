// Settings, model entries, presets and paths: reads, compact writes, list readers and messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "models/settings.h"

namespace velmora {
namespace {

// A model entry with contextWindowSize at the u32 maximum and a null provider. Its prices are
// written with a fractional part because the writer prints f64 that way.
constexpr std::string_view kModel =
    R"({"modelId":"m1","alias":"GPT","apiKey":"sk-1","apiBaseUrl":"https://api.example.com/v1","modelName":"gpt-x",)"
    R"("inputPricePerMillion":3.0,"outputPricePerMillion":0.15,"contextWindowSize":4294967295,)"
    R"("enableAdvancedTokenStats":true,"provider":null})";
// The output price 1e16 is the first magnitude that the f64 writer puts in exponent form, so the
// round trip also covers that layout.
constexpr std::string_view kImageModel =
    R"({"modelId":"i1","alias":"Img","apiKey":"k","apiBaseUrl":"u","modelName":"n","inputPricePerMillion":0.0,)"
    R"("outputPricePerMillion":1e16,"contextWindowSize":0,"enableAdvancedTokenStats":false,"provider":"openai"})";

// Every key, in declared order, as the writer emits it.
std::string full_settings() {
  // The keys are in declared order and in the writer's compact form, so a read followed by a write
  // must reproduce this text byte for byte. The preset template carries an escaped newline and
  // quote.
  return std::string(R"({"models":[)") + std::string(kModel) +
         R"(],"defaultModelId":"m1","defaultStmMaxLength":200,"defaultLtmMaxLength":500,"defaultStmMaxCount":5,)"
         R"("defaultConsolidationCycle":5,"language":"zh-CN","theme":"dark","accentColorDark":"#00D4FF",)"
         R"("accentColorLight":"#0099CC","autoSaveEnabled":true,"autoSaveIntervalSeconds":30,"performanceMode":false,)"
         R"("defaultContextHistoryRounds":10,"customPresetModules":[{"moduleId":"p","title":"标题","defaultContentTemplate":"a\n\"b\""}],)"
         R"("hiddenPresetModuleIds":["x","y"],"imageGenModels":[)" +
         std::string(kImageModel) + R"(],"defaultImageGenModel":"i1"})";
}

// The same settings without the two image-model keys.
std::string settings_without_image_keys() {
  std::string s = full_settings();
  // The text is cut at the comma before "imageGenModels" and the object is closed again. This only
  // works because the two image-model keys are the last ones.
  return s.substr(0, s.find(R"(,"imageGenModels")")) + "}";
}

TEST(SettingsRecords, RoundTripsInDeclaredOrder) {
  auto settings = global_settings_from_json(full_settings());
  ASSERT_TRUE(settings.has_value()) << settings.error();
  // The u32 maximum survives the read without narrowing.
  EXPECT_EQ(settings->models.at(0).context_window_size, 4294967295u);
  EXPECT_EQ(settings->models.at(0).provider, std::nullopt);
  EXPECT_EQ(settings->image_gen_models.at(0).provider, "openai");
  EXPECT_EQ(settings->custom_preset_modules.at(0).default_content_template, "a\n\"b\"");
  // Text equality here shows both the key order and the absence of any whitespace in the writer's
  // output.
  EXPECT_EQ(global_settings_to_json(*settings), full_settings());
}

TEST(SettingsRecords, KeysInAnyOrderAndUnknownKeysSkipped) {
  // "Alias" differs from "alias" only in case and is skipped as unknown, so key matching is
  // case-sensitive. "extra" holds a nested array and object that are skipped whole, the two prices
  // come in swapped order, and provider is absent.
  const std::string text =
      R"({"modelId":"m","Alias":"x","alias":"a","extra":{"deep":[1,{"k":null}]},"apiKey":"k","apiBaseUrl":"u",)"
      R"("modelName":"n","contextWindowSize":1,"outputPricePerMillion":2,"inputPricePerMillion":3,)"
      R"("enableAdvancedTokenStats":false})";
  auto model = ai_model_config_from_json(text);
  ASSERT_TRUE(model.has_value()) << model.error();
  EXPECT_EQ(model->alias, "a");
  EXPECT_EQ(model->provider, std::nullopt);
  // Integer prices are written back as floats; an absent provider as null.
  EXPECT_EQ(ai_model_config_to_json(*model),
            R"({"modelId":"m","alias":"a","apiKey":"k","apiBaseUrl":"u","modelName":"n","inputPricePerMillion":3.0,)"
            R"("outputPricePerMillion":2.0,"contextWindowSize":1,"enableAdvancedTokenStats":false,"provider":null})");
}

// The image-model keys may be left out of settings text. They then read as an empty list and an
// empty string.
TEST(SettingsRecords, AbsentImageKeysTakeTheirDefaults) {
  auto settings = global_settings_from_json(settings_without_image_keys());
  ASSERT_TRUE(settings.has_value()) << settings.error();
  EXPECT_TRUE(settings->image_gen_models.empty());
  EXPECT_EQ(settings->default_image_gen_model, "");
  const std::string written = global_settings_to_json(*settings);
  // Defaulted keys are still written, in their declared place at the end.
  EXPECT_TRUE(written.ends_with(R"("hiddenPresetModuleIds":["x","y"],"imageGenModels":[],"defaultImageGenModel":""})"))
      << written;
}

TEST(SettingsRecords, ListReaders) {
  // The leading space and trailing newline around the array are accepted on reading and are not
  // written back.
  auto models = ai_model_configs_from_json(" [" + std::string(kModel) + "," + std::string(kImageModel) + "]\n");
  ASSERT_TRUE(models.has_value()) << models.error();
  EXPECT_EQ(models->size(), 2u);
  EXPECT_EQ(ai_model_configs_to_json(*models), "[" + std::string(kModel) + "," + std::string(kImageModel) + "]");
  EXPECT_EQ(ai_model_configs_to_json({}), "[]");
  EXPECT_EQ(custom_preset_modules_to_json({}), "[]");
  // Inside strings, the quote is escaped and the slash is left as it is.
  EXPECT_EQ(strings_to_json({"a", "\"/"}), R"(["a","\"/"])");
  EXPECT_EQ(strings_from_json("[]").value(), std::vector<std::string>{});
  EXPECT_EQ(custom_preset_modules_from_json(R"([{"moduleId":"m","title":"t","defaultContentTemplate":""}])")
                .value()
                .at(0)
                .module_id,
            "m");
}

TEST(SettingsRecords, AppPathsInKeyOrder) {
  AppPaths paths{"/d/Velmora", "/d/Velmora/cards", "/d/Velmora/备份", "/d/Velmora/logs", "/d/Velmora/i18n"};
  EXPECT_EQ(app_paths_to_json(paths),
            R"({"appDataDir":"/d/Velmora","cardsDir":"/d/Velmora/cards","backupsDir":"/d/Velmora/备份",)"
            R"("logsDir":"/d/Velmora/logs","i18nCacheDir":"/d/Velmora/i18n"})");
}

// A model entry text with `value` as its contextWindowSize (or `provider` text), for error rows.
std::string model_with(std::string_view key, std::string_view value) {
  // The key is found as `"key":`, so a key name that appears inside another value is not matched.
  std::string text(kModel);
  auto at = text.find("\"" + std::string(key) + "\":");
  // This skips the key's two quotes and the colon. For example, for `"provider":` the value starts
  // key.size() + 3 = 11 characters after the opening quote.
  auto start = at + key.size() + 3;
  // The old value ends at the next comma or closing brace. This holds only for the simple values
  // in kModel, but the new value may contain commas, because it is put in after the end is found.
  auto end = text.find_first_of(",}", start);
  return text.replace(start, end - start, value);
}

TEST(SettingsRecords, ReadErrors) {
  // Columns are offsets just past the part that failed. For example, "null" fails at 4, and a
  // sequence or map met where a struct is expected is reported at 0. The ModelId row first adds a
  // second, wrongly cased key and then renames the first 12 characters to the same case, so no
  // `modelId` remains and the error lands at the text's end, column 258.
  const std::pair<std::string, std::string> model_rows[] = {
      {"{}", "missing field `modelId` at line 1 column 2"},
      {"[]", "invalid type: sequence, expected struct AiModelConfig at line 1 column 0"},
      {"null", "invalid type: null, expected struct AiModelConfig at line 1 column 4"},
      {model_with("contextWindowSize", "4294967296"),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 194"},
      {model_with("contextWindowSize", "-1"), "invalid value: integer `-1`, expected u32 at line 1 column 186"},
      {model_with("contextWindowSize", "8192.0"),
       "invalid type: floating point `8192.0`, expected u32 at line 1 column 190"},
      {model_with("inputPricePerMillion", R"("3")"), R"(invalid type: string "3", expected f64 at line 1 column 134)"},
      {model_with("inputPricePerMillion", "null"), "invalid type: null, expected f64 at line 1 column 135"},
      {model_with("provider", "5"), "invalid type: integer `5`, expected a string at line 1 column 239"},
      {model_with("provider", "{}"), "invalid type: map, expected a string at line 1 column 238"},
      {model_with("modelId", R"("m1","modelId":"m1")"), "duplicate field `modelId` at line 1 column 25"},
      {model_with("modelId", R"("m1","ModelId":"m1")").replace(1, 12, R"("ModelId":"m)"),
       "missing field `modelId` at line 1 column 258"},
      {model_with("provider", R"(null,"x":[1,})"), "expected value at line 1 column 251"},
      {std::string(kModel) + " x", "trailing characters at line 1 column 245"},
  };
  // ASSERT_FALSE ends the test at the first row that unexpectedly reads. This keeps error() from
  // being called on a success.
  for (const auto& [text, want] : model_rows) {
    auto r = ai_model_config_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }

  const std::pair<std::string, std::string> settings_rows[] = {
      {"{}", "missing field `models` at line 1 column 2"},
      {settings_without_image_keys().insert(1, R"("defaultImageGenModel":null,)"),
       "invalid type: null, expected a string at line 1 column 28"},
      {settings_without_image_keys().insert(1, R"("imageGenModels":null,)"),
       "invalid type: null, expected a sequence at line 1 column 22"},
      {settings_without_image_keys().insert(1, R"("models":[{"modelId":"m"}],)"),
       "missing field `alias` at line 1 column 26"},
  };
  for (const auto& [text, want] : settings_rows) {
    auto r = global_settings_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }
  // A preset module's first required key is moduleId.
  EXPECT_EQ(custom_preset_module_from_json("{}").error(), "missing field `moduleId` at line 1 column 2");
}

TEST(SettingsRecords, ListReadErrors) {
  const std::pair<std::string, std::string> rows[] = {
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {"[] []", "trailing characters at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"([)" + std::string(kModel) + R"(,{"modelId":"x"}])", "missing field `alias` at line 1 column 260"},
      {R"([)" + std::string(kModel) + R"(,"x"])",
       R"(invalid type: string "x", expected struct AiModelConfig at line 1 column 248)"},
  };
  for (const auto& [text, want] : rows) {
    auto r = ai_model_configs_from_json(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error(), want) << text;
  }
  // Column 6 is just past the 1 in `["a",1`.
  EXPECT_EQ(strings_from_json(R"(["a",1])").error(), "invalid type: integer `1`, expected a string at line 1 column 6");
}

}  // namespace
}  // namespace velmora
