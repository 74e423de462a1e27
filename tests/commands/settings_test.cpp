/*
 * Tests the global settings store. Two decoders read numbers and booleans stored as text, and a
 * reader turns global_settings rows into a record in which an undecodable value falls back to its
 * default. update_settings writes a fixed set of rows, JSON round trips lose nothing, failed
 * updates change nothing, a poisoned lock is reported, and the bridge commands behave the same
 * way. kDefaults is the reply for an empty table and document() builds a full input. SettingsTest
 * reads the table back as key=value strings sorted by key.
 */
#include "commands/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/state.h"
#include "db/query.h"
#include "support/app.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Json = nlohmann::json;

// Compared as a whole string, so the key order of the reply is part of what is checked.
const std::string kDefaults =
    R"({"models":[],"defaultModelId":"","defaultStmMaxLength":200,"defaultLtmMaxLength":500,"defaultStmMaxCount":5,)"
    R"("defaultConsolidationCycle":5,"language":"zh-CN","theme":"dark","accentColorDark":"#00D4FF",)"
    R"("accentColorLight":"#0099CC","autoSaveEnabled":true,"autoSaveIntervalSeconds":30,"performanceMode":false,)"
    R"("defaultContextHistoryRounds":10,"customPresetModules":[],"hiddenPresetModuleIds":[],"imageGenModels":[],)"
    R"("defaultImageGenModel":""})";

// A complete model entry; its integral inputPricePerMillion of 3 comes back as 3.0 once stored.
const std::string kModel =
    R"({"modelId":"m1","alias":"A","apiKey":"sk-1","apiBaseUrl":"https://x","modelName":"gpt",)"
    R"("inputPricePerMillion":3,"outputPricePerMillion":0.5,"contextWindowSize":8192,"enableAdvancedTokenStats":true})";

// A full document with `models` = [kModel] and the image keys left out.
std::string document(std::string_view extra = "") {
  // Uses edge values: 0, the largest u32 (4294967295) and an empty language; extra is spliced in
  // before the closing brace to add keys.
  return std::string(R"({"models":[)") + kModel +
         R"(],"defaultModelId":"m1","defaultStmMaxLength":0,"defaultLtmMaxLength":4294967295,)"
         R"("defaultStmMaxCount":7,"defaultConsolidationCycle":3,"language":"","theme":"light",)"
         R"("accentColorDark":"#111","accentColorLight":"#222","autoSaveEnabled":false,"autoSaveIntervalSeconds":0,)"
         R"("performanceMode":true,"defaultContextHistoryRounds":4,)"
         R"("customPresetModules":[{"moduleId":"p","title":"T","defaultContentTemplate":"{{x}}"}],)"
         R"("hiddenPresetModuleIds":["a","b"])" +
         std::string(extra) + "}";
}

struct SettingsTest : ::testing::Test {
  testing::TestApp app;
  DbState& db = *app.state().get<DbState>();

  void exec(const std::string& sql) {
    auto guard = db.lock();
    ASSERT_TRUE(guard.has_value());
    // exec_batch runs several statements in one call, which the row cases need for their DELETE
    // followed by INSERT.
    auto done = db::exec_batch(guard->conn(), sql);
    ASSERT_TRUE(done.has_value()) << sql << ": " << done.error();
  }
  std::vector<std::string> rows() {
    auto guard = db.lock();
    // Each row becomes key=value, and the ORDER BY makes the list comparable element by element.
    auto read = [](db::RowReader& r) { return r.text(0) + "=" + r.text(1); };
    return db::query_list<std::string>(guard->conn(), "SELECT key, value FROM global_settings ORDER BY key", "q", {},
                                       read)
        .value();
  }
  std::string settings_json() { return global_settings_to_json(get_settings(db).value()); }
};

TEST(SettingsDecoders, Numbers) {
  // Accepted are plain digits, one leading plus and leading zeros, up to 4294967295. Rejected are
  // any minus (even -0), surrounding spaces, fractions, exponents, a lone or doubled plus, the
  // empty string, values past the u32 range and full-width digits.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"250", 250},
      {"+250", 250},
      {"0250", 250},
      {"0", 0},
      {"4294967295", 4294967295u},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {" 250", std::nullopt},
      {"250 ", std::nullopt},
      {"2.5", std::nullopt},
      {"1e3", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"++1", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"２５０", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(decode_settings_u32(text), value) << text;
}

TEST(SettingsDecoders, Booleans) {
  // Only the exact lowercase "true" decodes as true; "1", other cases and padded text all decode
  // as false.
  for (const char* text : {"false", "True", "TRUE", "1", "", " true", "true "})
    EXPECT_FALSE(decode_settings_bool(text)) << text;
  EXPECT_TRUE(decode_settings_bool("true"));
}

TEST_F(SettingsTest, EmptyTableGivesDefaults) { EXPECT_EQ(settings_json(), kDefaults); }

TEST_F(SettingsTest, RowsToRecord) {
  struct Case {
    std::string rows;   // VALUES of global_settings
    std::string field;  // the one key of the reply that differs from the defaults
    Json value;
  };
  // Keys match only exactly. A number that fails to decode leaves its default, while a bad boolean
  // becomes false, not the default true. A models value that is not a valid array, has one invalid
  // element or has trailing text drops back to the default empty list.
  const Case cases[] = {
      {"('theme', 'light')", "theme", "light"},
      {"('Theme', 'light')", "", nullptr},  // keys match exactly
      {"('language', '')", "language", ""},
      {"('default_stm_max_length', '+250')", "defaultStmMaxLength", 250},
      {"('default_stm_max_length', ' 250')", "", nullptr},
      {"('auto_save_interval_seconds', '4294967296')", "", nullptr},
      {"('auto_save_enabled', 'True')", "autoSaveEnabled", false},
      {"('auto_save_enabled', '')", "autoSaveEnabled", false},
      {"('performance_mode', 'true')", "performanceMode", true},
      {"('models', '')", "", nullptr},
      {"('models', '{}')", "", nullptr},
      {"('models', '[{}]')", "", nullptr},
      {"('models', '[" + kModel + ", {\"modelId\":\"m2\"}]')", "", nullptr},  // one bad element: all gone
      {"('models', '[" + kModel + "] x')", "", nullptr},
      {"('hidden_preset_module_ids', '[\"a\"]')", "hiddenPresetModuleIds", Json::array({"a"})},
      {"('hidden_preset_module_ids', '[1]')", "", nullptr},
      {"('custom_preset_modules', 'null')", "", nullptr},
      {"('default_image_gen_model', 'img')", "defaultImageGenModel", "img"},
  };
  for (const auto& c : cases) {
    // The DELETE comes first so rows from the previous case cannot leak into this one.
    exec("DELETE FROM global_settings; INSERT INTO global_settings VALUES " + c.rows);
    Json expected = Json::parse(kDefaults);
    if (!c.field.empty()) expected[c.field] = c.value;
    EXPECT_EQ(Json::parse(settings_json()), expected) << c.rows;
  }
}

TEST_F(SettingsTest, UpdateWritesExactlyTheEighteenRows) {
  // Seeds an unknown key, 'Theme', which the update keeps, plus image rows that the update
  // overwrites because document() leaves the image keys out.
  exec("INSERT INTO global_settings VALUES ('Theme', 'kept'), ('image_gen_models', '[" + kModel +
       "]'), ('default_image_gen_model', 'old')");
  ASSERT_TRUE(update_settings(db, document()).has_value());
  // Eighteen settings rows plus the untouched 'Theme': absent image keys are written as [] and an
  // empty string, and the stored model gains "provider":null and a price of 3.0.
  EXPECT_THAT(rows(), ElementsAreArray({
                          "Theme=kept",
                          "accent_color_dark=#111",
                          "accent_color_light=#222",
                          "auto_save_enabled=false",
                          "auto_save_interval_seconds=0",
                          R"(custom_preset_modules=[{"moduleId":"p","title":"T","defaultContentTemplate":"{{x}}"}])",
                          "default_consolidation_cycle=3",
                          "default_context_history_rounds=4",
                          "default_image_gen_model=",
                          "default_ltm_max_length=4294967295",
                          "default_model_id=m1",
                          "default_stm_max_count=7",
                          "default_stm_max_length=0",
                          R"(hidden_preset_module_ids=["a","b"])",
                          "image_gen_models=[]",
                          "language=",
                          R"(models=[{"modelId":"m1","alias":"A","apiKey":"sk-1","apiBaseUrl":"https://x",)"
                          R"("modelName":"gpt","inputPricePerMillion":3.0,"outputPricePerMillion":0.5,)"
                          R"("contextWindowSize":8192,"enableAdvancedTokenStats":true,"provider":null}])",
                          "performance_mode=true",
                          "theme=light",
                      }));
}

TEST_F(SettingsTest, RoundTrip) {
  // The second document adds image models and a default image model id that matches none of them,
  // which is stored as given.
  for (const std::string& doc :
       {document(), document(R"(,"imageGenModels":[)" + kModel + R"(],"defaultImageGenModel":"nobody")")}) {
    ASSERT_TRUE(update_settings(db, doc).has_value());
    // The stored settings must serialize the same as the document parsed directly, so storing
    // drops nothing that the parser kept.
    EXPECT_EQ(settings_json(), global_settings_to_json(global_settings_from_json(doc).value()));
  }
  EXPECT_NE(settings_json().find(R"("inputPricePerMillion":3.0,)"), std::string::npos);
}

TEST_F(SettingsTest, FailedUpdateChangesNothing) {
  ASSERT_TRUE(update_settings(db, document()).has_value());
  auto before = rows();
  // Parsing fails before anything is written, so the rows stay as they were.
  EXPECT_EQ(update_settings(db, "{}").error(), "解析设置 JSON 失败: missing field `models` at line 1 column 2");
  EXPECT_EQ(rows(), before);
  // The trigger aborts the insert of 'theme' partway through the write; since the rows still equal
  // before, no partial write is kept.
  exec(
      "CREATE TRIGGER t BEFORE INSERT ON global_settings WHEN NEW.key = 'theme' BEGIN SELECT RAISE(ABORT, 'boom'); "
      "END");
  EXPECT_EQ(update_settings(db, document()).error(), "保存设置失败: boom");
  EXPECT_EQ(rows(), before);
}

TEST_F(SettingsTest, PoisonedLock) {
  // Throwing while the guard is held poisons the lock, after which both get_settings and
  // update_settings return the lock error.
  try {
    auto guard = db.lock();
    throw std::runtime_error("task failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(get_settings(db).error(), "数据库锁定失败: poisoned lock: another task failed inside");
  EXPECT_EQ(update_settings(db, document()).error(), "数据库锁定失败: poisoned lock: another task failed inside");
}

TEST_F(SettingsTest, ThroughTheBridge) {
  auto got = app.invoke("get_settings");
  ASSERT_TRUE(got.ok) << got.body;
  EXPECT_EQ(got.body, kDefaults);  // the object itself, not a string holding it

  auto updated = app.invoke("update_settings", {{"settingsJson", document()}});
  ASSERT_TRUE(updated.ok) << updated.body;
  EXPECT_EQ(updated.body, "null");
  // After an update, the bridge's get returns the same JSON as serializing the parsed document.
  EXPECT_EQ(app.invoke("get_settings").body, global_settings_to_json(global_settings_from_json(document()).value()));

  struct Case {
    Json args;
    std::string error;
  };
  // A missing or null argument fails validation under the argument's name, while a JSON array
  // passes the bridge as a string and then fails the settings parser.
  const Case errors[] = {
      {Json::object(),
       "invalid args `settingsJson` for command `update_settings`: command update_settings missing required key "
       "settingsJson"},
      {{{"settingsJson", nullptr}},
       "invalid args `settingsJson` for command `update_settings`: invalid type: null, expected a string"},
      {{{"settingsJson", "[]"}},
       "解析设置 JSON 失败: invalid type: sequence, expected struct GlobalSettings at line 1 column 0"},
  };
  for (const auto& c : errors) {
    auto r = app.invoke("update_settings", c.args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.body, c.error);
  }
}

}  // namespace
}  // namespace velmora
