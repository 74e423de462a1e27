/*
 * Tests import_card. It reads a JSON file holding a card alone or a card with an assets array, and
 * stores the card under a new id, stamped with the clock time. Each asset gets a new id. Asset
 * items that fail to parse or import are skipped, with one stderr line each. Unreadable, malformed
 * or oversized files are refused before anything changes. The fixture writes each test's import
 * file into its own temp directory, numbered by next_.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "card_transfer_fixture.h"
#include "core/state.h"
#include "db/card_index.h"
#include "json/document.h"
#include "support/picture_headers.h"
#include "support/silent_fifo.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::read_file;
using testing::write_file;

class CardImport : public testing::CardTransferTest {
 protected:
  std::string write_import(std::string_view text) {
    // next_ gives every file written within one test a distinct name.
    std::string path = files_ / ("import-" + std::to_string(next_++) + ".json");
    write_file(path, text);
    return path;
  }
  std::string import_card(const std::string& path, bool expect_ok = true) {
    return call("import_card", {{"filePath", path}}, expect_ok);
  }
  std::vector<Json> assets_of(const std::string& card_id) {
    return Json::parse(app_.invoke("list_assets", {{"cardId", card_id}}).body);
  }
  std::string card_files() const { return app_.root() / "cards"; }
  std::size_t card_count() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(card_files())) ++n;
    return n;
  }
  // A card's export document with `items` as its asset list.
  static std::string with_assets(const RpCard& card, Json items) {
    Json doc = rp_card_to_value(card);
    doc["assets"] = std::move(items);
    return json::write_document_pretty(doc);
  }

  testing::TempDir files_;
  int next_ = 0;
};

TEST_F(CardImport, ExportThenImportGivesAnEqualCard) {
  RpCard card = make_card("旅人");
  // Duplicate and empty tags must come back exactly as uploaded, in the same order.
  Json image = upload(card.card_id, "image bytes", "image/png", {"a", "", "a"});
  Json video = upload(card.card_id, "video", "video/quicktime");
  std::string exported = call("export_card", {{"cardId", card.card_id}, {"includeHistory", false}});
  clock_.advance(60);

  RpCard imported = *card_records_from_json<RpCard>(import_card(exported));
  EXPECT_NE(imported.card_id, card.card_id);
  // The import sets lastSavedAt from the clock 60 seconds after the export; every other field
  // equals the source card.
  EXPECT_EQ(imported.last_saved_at, "2023-11-14T22:14:20+00:00");
  RpCard expected = card;
  expected.card_id = imported.card_id;
  expected.last_saved_at = imported.last_saved_at;
  EXPECT_EQ(imported, expected);
  EXPECT_EQ(services::read_card_file(imported.card_id), expected);

  auto assets = assets_of(imported.card_id);
  ASSERT_EQ(assets.size(), 2u);
  std::size_t i = 0;
  for (const auto& [original, bytes] :
       {std::pair{image, std::string("image bytes")}, std::pair{video, std::string("video")}}) {
    const Json& copy = assets[i++];
    EXPECT_NE(copy["assetId"], original["assetId"]);
    for (const char* key : {"fileName", "mimeType", "tags", "assetType", "fileSize"})
      EXPECT_EQ(copy[key], original[key]);
    auto got = Json::parse(app_.invoke("get_asset", {{"cardId", imported.card_id}, {"assetId", copy["assetId"]}}).body);
    EXPECT_EQ(Json::parse(got.get<std::string>())["data"], util::base64::encode(bytes));
  }

  // Importing the same file again makes a second card with its own id and its own copies of the
  // assets.
  RpCard again = *card_records_from_json<RpCard>(import_card(exported));  // a second, independent card
  EXPECT_NE(again.card_id, imported.card_id);
  EXPECT_EQ(assets_of(again.card_id).size(), 2u);
}

// Each bad item is reported in file order and skipped, and only the good item is stored. Parse
// failures and import failures carry different prefixes.
TEST_F(CardImport, BadItemsAreSkippedWithTheirLines) {
  RpCard card = services::new_rp_card("c");
  const Json good = {{"assetId", "x"},       {"assetType", "image"},    {"data", util::base64::encode("ok")},
                     {"fileName", "ok.png"}, {"mimeType", "image/png"}, {"tags", Json::array()}};
  Json no_data = good;
  no_data.erase("data");
  Json numeric_id = no_data;
  // This item also lacks data, but the type error on assetId is the one reported.
  numeric_id["assetId"] = 5;
  Json text_plain = good;
  text_plain["mimeType"] = "text/plain";
  Json bad_base64 = good;
  bad_base64["data"] = "QR==";
  Json huge_picture = good;
  huge_picture["fileName"] = "huge.png";
  // 23000 × 23000 is 529 million pixels, over the 50-million-pixel limit in the message.
  huge_picture["data"] = util::base64::encode(testing::png_header(23'000, 23'000));
  std::string path =
      write_import(with_assets(card, {no_data, numeric_id, text_plain, 7, bad_base64, huge_picture, good}));

  testing::StderrCapture err;
  std::string reply = import_card(path);
  EXPECT_EQ(err.text(),
            "解析素材项失败，跳过: missing field `data`\n"
            "解析素材项失败，跳过: invalid type: integer `5`, expected a string\n"
            "素材导入失败: 不支持的 MIME 类型: text/plain\n"
            "解析素材项失败，跳过: invalid type: integer `7`, expected struct AssetExportItem\n"
            "素材导入失败: Base64 解码失败: Invalid last symbol 82, offset 1.\n"
            "素材导入失败: 图片 huge.png 的尺寸 23000 × 23000 像素超出上限（最多 5000 万像素）\n");
  auto assets = assets_of(card_records_from_json<RpCard>(reply)->card_id);
  ASSERT_EQ(assets.size(), 1u);
  EXPECT_EQ(assets[0]["fileName"], "ok.png");
}

// The quota is checked item by item. The three 15 MiB items total 45 MiB, and adding 6 MiB would
// reach 51 MiB, so that item is refused. The 4 MiB item after it still fits, for 49 MiB in total.
TEST_F(CardImport, QuotaAppliesItemByItem) {
  RpCard card = services::new_rp_card("c");
  auto item = [](std::size_t n, const char* mime) {
    return Json{{"assetId", "x"},  {"assetType", "video"}, {"data", util::base64::encode(std::string(n, 'v'))},
                {"fileName", "f"}, {"mimeType", mime},     {"tags", Json::array()}};
  };
  constexpr std::size_t MiB = 1 << 20;
  std::string path = write_import(
      with_assets(card, {item(15 * MiB, "video/mp4"), item(15 * MiB, "video/mp4"), item(15 * MiB, "video/mp4"),
                         item(6 * MiB, "video/mp4"), item(4 * MiB, "audio/wav")}));
  testing::StderrCapture err;
  std::string id = card_records_from_json<RpCard>(import_card(path))->card_id;
  EXPECT_EQ(err.text(), "素材导入失败: 卡片素材总大小 51.00MB 超出限制 50MB\n");
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", id}}).body, std::to_string(49 * MiB));
}

// The card as a JSON array of its fields in declared order.
std::string array_form(const RpCard& card) {
  Json object = rp_card_to_value(card);
  Json array = Json::array();
  // The keys follow RpCard's declared field order, which is what the array form expects.
  for (const char* key : {"version", "cardId", "cardName", "createdAt", "lastSavedAt", "openingMessage", "basePrompt",
                          "characters", "playerCustomFields", "outputFormat", "memorySystem", "worldBooks", "customUi",
                          "settings", "recentDialogueSummary", "customVariables", "coverImage"})
    array.push_back(object[key]);
  return json::write_document(array);
}

// The cover and the avatar are card fields rather than assets, so the pixel limit does not apply
// to them and their data is stored unchanged.
TEST_F(CardImport, CardPicturesOfAnySizeAreKeptAsTheyAre) {
  RpCard card = services::new_rp_card("巨图");
  const std::string huge = "data:image/png;base64," + util::base64::encode(testing::png_header(23'000, 23'000));
  card.cover_image = huge;
  card.characters.push_back(Character{"c1", "角色", "", "", "", "", "", {}});
  card.characters[0].avatar = huge;
  RpCard imported = *card_records_from_json<RpCard>(import_card(write_import(card_records_to_pretty_json(card))));
  EXPECT_EQ(imported.cover_image, huge);
  EXPECT_EQ(imported.characters.at(0).avatar, huge);
  EXPECT_EQ(services::read_card_file(imported.card_id)->cover_image, huge);
}

// Four forms must import with no assets and no stderr output: a plain card file, a non-list assets
// value, repeated keys where the last wins, and the array form.
TEST_F(CardImport, CardFormsWithoutAssets) {
  RpCard card = services::new_rp_card("原名");
  std::string card_text = card_records_to_pretty_json(card);
  std::string object_body = card_text.substr(1);  // after "{"
  struct Case {
    const char* what;
    std::string text;
    std::string name;
  };
  const Case cases[] = {
      {"plain card file", card_text, "原名"},
      {"assets not a list", "{\"assets\": 5," + object_body, "原名"},
      {"repeated keys, last wins",
       "{\"cardName\": \"first\", \"assets\": [1]," + object_body.substr(0, object_body.size() - 1) +
           ",\n  \"cardName\": \"last\", \"assets\": []}",
       "last"},
      {"array form", array_form(card), "原名"},
  };
  for (const auto& c : cases) {
    testing::StderrCapture err;
    std::string reply = import_card(write_import(c.text));
    auto imported = card_records_from_json<RpCard>(reply);
    ASSERT_TRUE(imported.has_value()) << c.what << ": " << reply;
    EXPECT_EQ(imported->card_name, c.name) << c.what;
    EXPECT_TRUE(assets_of(imported->card_id).empty()) << c.what;
    EXPECT_EQ(err.text(), "") << c.what;
  }
}

TEST_F(CardImport, RefusedFilesChangeNothing) {
  constexpr std::uintmax_t MiB = 1 << 20;
  // resize_file only extends the file's length, so the size check sees a large file without any
  // data being written.
  auto sparse = [this](std::uintmax_t size) {
    std::string path = write_import("");
    std::filesystem::resize_file(path, size);
    return path;
  };
  std::string brackets(128, '[');
  const testing::SilentFifo fifo(files_ / "fifo");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {write_import("{}"), "解析卡片 JSON 失败: missing field `version`"},
      {write_import("abc"), "解析导入 JSON 失败: expected value at line 1 column 1"},
      {write_import("\xEF\xBB\xBF{}"), "解析导入 JSON 失败: expected value at line 1 column 1"},
      {write_import(brackets), "解析导入 JSON 失败: recursion limit exceeded at line 1 column 128"},
      {write_import("{\"a\": \"\xFF\"}"), "读取导入文件失败: stream did not contain valid UTF-8"},
      {files_ / "missing.json", "读取导入文件失败: No such file or directory"},
      {files_.path(), "读取导入文件失败: Is a directory"},
      {std::string("x\0y", 3), "读取导入文件失败: Invalid argument"},
      // Refused before a byte is read: one would never end, the other never start.
      {"/dev/zero", "读取导入文件失败: No such device"},
      {fifo.path(), "读取导入文件失败: Invalid argument"},
      // Refused by its size alone (the files are sparse: nothing of them is read).
      {sparse(200 * MiB), "导入文件大小 200.00 MiB 超出上限 100 MiB，未导入"},
      {sparse(100 * MiB + 1), "导入文件大小 100.00 MiB 超出上限 100 MiB，未导入"},
  };
  // The whole home tree must be unchanged after every refused file.
  const auto before = testing::snapshot(app_.root().home());
  for (const auto& c : cases) EXPECT_EQ(import_card(c.path, false), c.error);
  EXPECT_EQ(testing::snapshot(app_.root().home()), before);
}

// The older card's row carries the earlier clock time. The import comes one second later, so its
// row is listed first.
TEST_F(CardImport, ImportIsListedFirst) {
  RpCard older = make_card("older");
  {
    auto guard = app_.state().get<DbState>()->lock();
    ASSERT_TRUE(db::upsert_card_index(guard->conn(), older.card_id, "older", older.created_at, older.last_saved_at, 0));
  }
  clock_.advance(1);
  RpCard imported =
      *card_records_from_json<RpCard>(import_card(write_import(card_records_to_json(services::new_rp_card("new")))));
  auto guard = app_.state().get<DbState>()->lock();
  auto rows = db::list_card_index(guard->conn());
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].card_id, imported.card_id);
}

// Import writes the card file before taking the poisoned lock, so the file count rises by one even
// though no index row is added.
TEST_F(CardImport, PoisonedLockLeavesTheCardFileWithoutARow) {
  try {
    auto guard = app_.state().get<DbState>()->lock();
    throw std::runtime_error("a task fails while it holds the lock");
  } catch (const std::runtime_error&) {
  }
  const std::size_t before = card_count();
  std::string path = write_import(card_records_to_json(services::new_rp_card("c")));
  EXPECT_EQ(import_card(path, false), "数据库锁定失败: poisoned lock: another task failed inside");
  EXPECT_EQ(card_count(), before + 1);
}

}  // namespace
}  // namespace velmora
