/*
 * Tests export_card, which writes exports/<cleaned name>_<local date>_<local time>.json. The file
 * holds the card's fields and an assets array with each asset's bytes in base64, pretty-printed
 * with two-space indents and keys in sorted order. The fixture sets TZ to Asia/Tokyo so the
 * file-name stamp shows local time. Its destructor restores the zone for later tests.
 */
#include <ctime>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "card_transfer_fixture.h"
#include "json/document.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::read_file;

class CardExport : public testing::CardTransferTest {
 protected:
  // tz_ is initialised before this body runs, so tzset reads the Tokyo zone.
  CardExport() { tzset(); }
  ~CardExport() override {
    // Dropping tz_ restores the previous TZ first; tzset is then called again to reload it.
    tz_.reset();
    tzset();
  }
  std::string exports() const { return app_.root() / "exports"; }
  std::size_t export_count() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(exports())) ++n;
    return n;
  }
  // The keys of the lines indented by `indent` spaces, in file order.
  static std::vector<std::string> keys_at(const std::string& text, int indent) {
    std::vector<std::string> keys;
    // The quote must follow the indent directly, so lines nested more deeply have extra spaces and
    // never match. For example, an indent of 2 yields only the top-level keys.
    std::regex line("\n" + std::string(indent, ' ') + "\"([A-Za-z]+)\": ");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) keys.push_back((*it)[1]);
    return keys;
  }

  std::unique_ptr<testing::ScopedEnv> tz_ = std::make_unique<testing::ScopedEnv>("TZ", "Asia/Tokyo");
};

TEST_F(CardExport, FileCarriesTheCardAndItsMediaSorted) {
  // The space, dot, slash and colon turn into underscores in the file name; the hyphen and the CJK
  // characters stay.
  RpCard card = make_card("A b.c/d:e-1 中文");
  Json image = upload(card.card_id, "png bytes", "image/png", {"b", "a"});
  Json audio = upload(card.card_id, "", "audio/ogg");
  std::filesystem::create_directories(app_.root() / ("assets/" + card.card_id + "/player-generated"));
  // Files under player-generated are not part of the export.
  testing::write_file(app_.root() / ("assets/" + card.card_id + "/player-generated/p.png"), "not exported");

  std::string path = export_card(card.card_id, false);
  // 2023-11-14 22:13:20 UTC is 07:13:20 the next day in Tokyo.
  EXPECT_EQ(path, exports() + "/A_b_c_d_e-1_中文_20231115_071320.json");
  std::string text = *read_file(path);
  EXPECT_TRUE(text.starts_with("{\n  \"assets\": [\n    {\n      \"assetId\": ")) << text.substr(0, 80);
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(keys_at(text, 2),
            (std::vector<std::string>{"assets", "basePrompt", "cardId", "cardName", "characters", "coverImage",
                                      "createdAt", "customUi", "customVariables", "lastSavedAt", "memorySystem",
                                      "openingMessage", "outputFormat", "playerCustomFields", "recentDialogueSummary",
                                      "settings", "version", "worldBooks"}));
  const std::vector<std::string> item_keys = {"assetId", "assetType", "data", "fileName", "mimeType", "tags"};
  auto items = keys_at(text, 6);
  // Only the first asset item's keys are checked, and they must come in sorted order.
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 6), item_keys);

  Json doc = *json::parse_document(text);
  Json expected_items = Json::array();
  for (const auto& [asset, bytes] : {std::pair{image, std::string("png bytes")}, std::pair{audio, std::string()}}) {
    expected_items.push_back({{"assetId", asset["assetId"]},
                              {"assetType", asset["assetType"]},
                              {"data", util::base64::encode(bytes)},
                              {"fileName", asset["fileName"]},
                              {"mimeType", asset["mimeType"]},
                              {"tags", asset["tags"]}});
  }
  EXPECT_EQ(doc["assets"], expected_items);
  doc.erase("assets");
  EXPECT_EQ(doc, rp_card_to_value(card));  // old cardId and lastSavedAt, nothing else

  // includeHistory changes nothing; a second export in the same second replaces the first.
  EXPECT_EQ(export_card(card.card_id, true), path);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(export_count(), 1u);
}

// The empty name leaves only the stamp. In the emoji case, each of the three emoji code points and
// two joiners becomes "_", as does the space, giving six underscores. The combining accent after
// "e" also becomes "_", followed by the separator. Ⅻ, ½ and "_" are kept.
TEST_F(CardExport, NamesAndEmptyAssetList) {
  struct Case {
    std::string name;
    std::string file;
  };
  const Case cases[] = {
      {"", "_20231115_071320.json"},
      {"👨\u200D👩\u200D👧 e\u0301", "______e__20231115_071320.json"},
      {"Ⅻ_½", "Ⅻ_½_20231115_071320.json"},
  };
  for (const auto& c : cases) {
    RpCard card = make_card(c.name);
    std::string path = export_card(card.card_id);
    EXPECT_EQ(path, exports() + "/" + c.file);
    std::string text = *read_file(path);
    EXPECT_TRUE(text.starts_with("{\n  \"assets\": [],\n  \"basePrompt\": {")) << text.substr(0, 60);
  }
}

// A name longer than a file name can hold is cut between characters; the card travels whole.
TEST_F(CardExport, AVeryLongNameStillExports) {
  std::string name;
  for (int i = 0; i < 600; ++i) name += "中";
  RpCard card = make_card(name);
  std::string path = export_card(card.card_id);
  const std::string file = std::filesystem::path(path).filename().string();
  EXPECT_LE(file.size(), 255u);
  // 78 three-byte characters make 234 bytes. Adding the 21-byte "_20231115_071320.json" gives
  // exactly 255.
  EXPECT_EQ(file, name.substr(0, 234) + "_20231115_071320.json");
  auto doc = json::parse_document(*read_file(path));
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ((*doc)["cardName"], name);
}

// Three failures are checked: a deleted asset file aborts the export without writing any file, a
// missing card fails at the card read, and an exports path that is a regular file cannot be made a
// directory.
TEST_F(CardExport, Failures) {
  RpCard card = make_card("c");
  Json asset = upload(card.card_id, "x", "image/png");
  std::filesystem::remove(app_.root() /
                          ("assets/" + card.card_id + "/" + asset["assetId"].get<std::string>() + ".png"));
  EXPECT_EQ(call("export_card", {{"cardId", card.card_id}, {"includeHistory", false}}, false),
            "读取素材文件失败: No such file or directory");
  EXPECT_EQ(export_count(), 0u);

  EXPECT_EQ(
      call("export_card", {{"cardId", "missing"}, {"includeHistory", false}}, false).rfind("读取卡片文件失败: ", 0),
      0u);

  std::filesystem::remove_all(exports());
  testing::write_file(exports(), "a file");
  RpCard plain = make_card("plain");
  EXPECT_EQ(call("export_card", {{"cardId", plain.card_id}, {"includeHistory", false}}, false),
            "创建导出目录失败: File exists");
}

}  // namespace
}  // namespace velmora
