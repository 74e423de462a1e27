/*
 * Exercises the card-file service on disk: writing a card through a temporary .rp-card.tmp file
 * that is renamed into place, reading it back, the error text for missing, malformed and
 * incomplete files, deletion, the id rule that guards paths, and the full default shape of a new
 * card. The fixture pairs a test app root with a pinned clock. Its helpers compute the expected
 * path under cards/ and plant raw bytes there, so a read can be driven with any content. Errors
 * are compared as whole strings or prefixes, so a changed service message fails here.
 */
#include "services/card_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "models/card_records.h"
#include "support/app.h"
#include "support/pinned_clock.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::exists;
using testing::PinnedClock;
using testing::read_file;
using testing::write_file;

// 2025-01-02T03:04:05Z
constexpr std::int64_t kT0 = 1735787045;

class CardFiles : public ::testing::Test {
 protected:
  // Restates the naming rule instead of calling card_file_path, so a change to that rule shows up:
  // id "x" maps to <root>/cards/x.rp-card.json.
  std::string card_path(std::string_view id) const {
    return app_.root() / ("cards/" + std::string(id) + ".rp-card.json");
  }
  // Returns the id so a planted file can go straight into read_card_file, as in
  // read_card_file(plant("defaults", ...)).
  std::string plant(std::string_view id, std::string_view bytes) const {
    write_file(card_path(id), bytes);
    return std::string(id);
  }

  testing::TestApp app_;
  PinnedClock clock_{kT0};
};

// Serializes a fresh card, erases one top-level key and dumps the rest, giving text that is valid
// except for that field; this tells fields that default on read from those that are required.
std::string valid_text_without(std::string_view key) {
  auto value = card_records_to_value(services::new_rp_card("n"));
  value.erase(std::string(key));
  return value.dump();
}

TEST_F(CardFiles, ReadsAWrittenCardAndRefusesBrokenFiles) {
  // The name mixes non-ASCII text with a trailing space, so any trimming or re-encoding between
  // disk and memory breaks the equality checks below.
  RpCard card = services::new_rp_card("雾港 ");
  auto text = services::write_card_file(card);
  ASSERT_TRUE(text);
  EXPECT_EQ(read_file(card_path(card.card_id)), *text);
  EXPECT_EQ(*text, card_to_pretty_json(card));
  // A successful write leaves no temporary file behind.
  EXPECT_FALSE(exists(app_.root() / ("cards/" + card.card_id + ".rp-card.tmp")));
  EXPECT_EQ(services::read_card_file(card.card_id), card);

  // A missing customVariables reads as an empty list and a missing coverImage as an empty string;
  // each gets its own id so the two planted files stay apart.
  auto defaulted = services::read_card_file(plant("defaults", valid_text_without("customVariables")));
  ASSERT_TRUE(defaulted) << defaulted.error();
  EXPECT_TRUE(defaulted->custom_variables.empty());
  defaulted = services::read_card_file(plant("defaults2", valid_text_without("coverImage")));
  ASSERT_TRUE(defaulted) << defaulted.error();
  EXPECT_EQ(defaulted->cover_image, "");
}

TEST_F(CardFiles, ReadErrors) {
  struct Case {
    const char* id;
    const char* bytes;  // nullptr: no file
    std::string error;  // the whole text, or its prefix when it ends with ": "
  };
  const Case cases[] = {
      {"missing", nullptr, "读取卡片文件失败: No such file or directory"},
      {"latin1", "{\"cardName\":\"caf\xe9\"}", "读取卡片文件失败: "},
      {"bom", "\xEF\xBB\xBF{}", "解析卡片 JSON 失败: expected value at line 1 column 1"},
      {"plain", "hello", "解析卡片 JSON 失败: "},
      {"truncated", "{\"version\":\"1.0.0\",\"cardId\":", "解析卡片 JSON 失败: "},
      {"number", "42", "解析卡片 JSON 失败: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.bytes != nullptr) plant(c.id, c.bytes);
    auto card = services::read_card_file(c.id);
    ASSERT_FALSE(card);
    if (c.error.ends_with(": "))
      EXPECT_TRUE(card.error().starts_with(c.error)) << card.error();
    else
      EXPECT_EQ(card.error(), c.error);
  }
  // Unlike customVariables and coverImage, worldBooks has no default, so its absence fails the
  // parse with a missing-field message.
  auto card = services::read_card_file(plant("no-world-books", valid_text_without("worldBooks")));
  ASSERT_FALSE(card);
  EXPECT_TRUE(card.error().starts_with("解析卡片 JSON 失败: missing field `worldBooks`")) << card.error();
}

TEST_F(CardFiles, WriteErrors) {
  RpCard card = services::new_rp_card("x");
  std::string temp = app_.root() / ("cards/" + card.card_id + ".rp-card.tmp");
  // A directory at the temporary path makes the first write step fail, and the final file must not
  // appear.
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  EXPECT_EQ(services::write_card_file(card).error(), "写入临时文件失败: Is a directory");
  EXPECT_FALSE(exists(card_path(card.card_id)));
  ::rmdir(temp.c_str());

  // A directory holding a file at the final path lets the temporary write succeed but makes the
  // rename fail.
  ASSERT_EQ(::mkdir(card_path(card.card_id).c_str(), 0700), 0);
  write_file(card_path(card.card_id) + "/x", "x");
  EXPECT_EQ(services::write_card_file(card).error(), "重命名文件失败: Is a directory");

  // With cards/ removed, writing fails at the temporary file and reading at the open, so the
  // service does not recreate the folder.
  std::filesystem::remove_all(app_.root() / "cards");
  EXPECT_EQ(services::write_card_file(card).error(), "写入临时文件失败: No such file or directory");
  EXPECT_EQ(services::read_card_file(card.card_id).error(), "读取卡片文件失败: No such file or directory");
}

TEST_F(CardFiles, DeleteRemovesTheFileAndAcceptsAMissingOne) {
  RpCard card = services::new_rp_card("x");
  ASSERT_TRUE(services::write_card_file(card));
  EXPECT_TRUE(services::delete_card_file(card.card_id));
  EXPECT_FALSE(exists(card_path(card.card_id)));
  // Deleting again, or deleting an id never written, still succeeds.
  EXPECT_TRUE(services::delete_card_file(card.card_id));
  EXPECT_TRUE(services::delete_card_file("never-written"));
}

TEST_F(CardFiles, CardIdRule) {
  // Empty, ".", "..", and ids containing '/', '\\' or ':' are refused, with the id echoed after
  // the message.
  for (std::string_view id : {"", ".", "..", "a/b", "a\\b", "a:b", "../evil"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(services::card_file_path(id).error(), "无效的卡片 ID: " + std::string(id));
  }
  // The NUL sits inside the view, so the length 3 is given explicitly; a plain literal would end
  // at it.
  EXPECT_FALSE(services::check_card_id(std::string_view("a\0b", 3)));
  // Only whole-name "." and ".." are refused: leading or inner dots, spaces, non-ASCII text and
  // UUID text all map to normal paths.
  for (std::string_view id : {"..a", "中文 卡", "0f8e4c1a-6b1d-4c7e-9a57-3f2d1e0c9b8a", "a.b"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(services::card_file_path(id), app_.root() / ("cards/" + std::string(id) + ".rp-card.json"));
  }
}

TEST_F(CardFiles, NewCardHasEveryDefault) {
  // The second argument adds 123,000,000 ns, which the timestamps show as .123.
  clock_.set(kT0, 123'000'000);
  RpCard card = services::new_rp_card(" 名 ");
  // A fresh id has 36 characters, the length of UUID text; it is replaced so the JSON can be
  // matched literally.
  EXPECT_EQ(card.card_id.size(), 36u);
  card.card_id = "id";
  // The literal fixes key order, two-space indentation and every default value.
  EXPECT_EQ(card_to_pretty_json(card), R"({
  "version": "1.0.0",
  "cardId": "id",
  "cardName": " 名 ",
  "createdAt": "2025-01-02T03:04:05.123+00:00",
  "lastSavedAt": "2025-01-02T03:04:05.123+00:00",
  "openingMessage": "",
  "basePrompt": {
    "blocks": []
  },
  "characters": [],
  "playerCustomFields": [],
  "outputFormat": {
    "modules": [
      {
        "moduleId": "narrative",
        "title": "正文叙述",
        "contentTemplate": "",
        "defaultCollapsed": false,
        "maxWords": 0,
        "isCustom": false,
        "showInSidebar": false
      }
    ],
    "order": [
      "narrative"
    ]
  },
  "memorySystem": {
    "enabled": true,
    "stm": {
      "maxLength": 200,
      "maxCount": 5,
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "ltm": {
      "maxLength": 500,
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "cm": {
      "enableAiSummary": false,
      "aiSummaryPrompt": ""
    },
    "consolidationCycle": 5,
    "loadConfig": {
      "stmLoadCount": 3,
      "ltmLoadCount": 5,
      "cmLoadAll": true
    }
  },
  "worldBooks": [],
  "customUi": {
    "detailedIntroHtml": "",
    "customCss": "",
    "customJs": ""
  },
  "settings": {
    "integrityCheck": true,
    "aiDiagnosis": true,
    "newGameResetStrategy": "full",
    "contextHistoryRounds": 10
  },
  "recentDialogueSummary": [],
  "customVariables": [],
  "coverImage": ""
})");
}

// With the clock pinned, two cards made with the same name match in every field except card_id.
TEST_F(CardFiles, TwoNewCardsDifferOnlyInId) {
  RpCard a = services::new_rp_card("same");
  RpCard b = services::new_rp_card("same");
  EXPECT_NE(a.card_id, b.card_id);
  b.card_id = a.card_id;
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace velmora
