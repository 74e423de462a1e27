/*
 * Drives the asset commands through the test app's bridge with a pinned clock. Commands reply in
 * three forms: a JSON string holding compact JSON, a bare array or number, or null. Bad arguments
 * are reported by the first failing key, and validation happens before anything is written under
 * assets/c. Player images are stored beside the assets but are neither listed nor counted.
 */
#include <gtest/gtest.h>

#include "support/app.h"
#include "support/pinned_clock.h"
#include "util/base64.h"

namespace velmora {
namespace {

using Json = nlohmann::json;

class AssetCommands : public ::testing::Test {
 protected:
  testing::InvokeResult upload(std::string_view bytes, Json tags = Json::array()) {
    return app_.invoke("upload_asset", {{"cardId", "c"},
                                        {"fileData", util::base64::encode(bytes)},
                                        {"fileName", "f.png"},
                                        {"mimeType", "image/png"},
                                        {"tags", std::move(tags)}});
  }
  // The text of a text reply: the reply is one JSON string.
  static std::string text(const testing::InvokeResult& result) {
    // On a non-string reply this records a failure and returns an empty string.
    EXPECT_TRUE(result.ok) << result.body;
    Json outer = Json::parse(result.body);
    EXPECT_TRUE(outer.is_string()) << result.body;
    return outer.is_string() ? outer.get<std::string>() : "";
  }
  // The record inside a text reply that holds compact JSON.
  static Json inner(const testing::InvokeResult& result) { return Json::parse(text(result)); }
  std::string player_image(std::string_view name) const {
    return testing::read_file(app_.root() / ("assets/c/player-generated/" + std::string(name))).value_or("<none>");
  }

  testing::TestApp app_;
  // Pinning the clock fixes createdAt, so the upload reply can be compared as exact text.
  testing::PinnedClock clock_{1'700'000'000};
};

TEST_F(AssetCommands, ReplyKinds) {
  std::string uploaded = text(upload("one", {"t"}));
  Json asset = Json::parse(uploaded);
  std::string id = asset["assetId"];
  // Exact text and key order. assetType comes from the image/png MIME type, and fileSize 3 is the
  // length of "one".
  EXPECT_EQ(uploaded, R"({"assetId":")" + id +
                          R"(","cardId":"c","fileName":"f.png","mimeType":"image/png","assetType":"image",)"
                          R"("fileSize":3,"tags":["t"],"createdAt":"2023-11-14T22:13:20+00:00"})");
  Json second = inner(upload("second"));

  auto list = app_.invoke("list_assets", {{"cardId", "c"}});
  // The list holds the assets in upload order.
  EXPECT_EQ(Json::parse(list.body), Json::array({asset, second}));  // the array itself

  std::string got = text(app_.invoke("get_asset", {{"cardId", "c"}, {"assetId", id}}));
  EXPECT_EQ(got, R"({"asset":)" + uploaded + R"(,"data":")" + util::base64::encode("one") + R"("})");

  // Duplicate tags are stored as given.
  Json retagged = inner(app_.invoke("update_asset_tags", {{"cardId", "c"}, {"assetId", id}, {"tags", {"x", "x"}}}));
  asset["tags"] = {"x", "x"};
  EXPECT_EQ(retagged, asset);

  // 9 = 3 bytes of "one" + 6 bytes of "second". After the delete only 6 remain.
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", "c"}}).body, "9");  // a bare number
  auto deleted = app_.invoke("delete_asset", {{"cardId", "c"}, {"assetId", id}});
  EXPECT_TRUE(deleted.ok);
  EXPECT_EQ(deleted.body, "null");
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", "c"}}).body, "6");

  auto image = app_.invoke("save_player_image",
                           {{"cardId", "c"}, {"base64Data", util::base64::encode("png")}, {"filename", "p.png"}});
  // The reply is the image's path relative to the data root.
  EXPECT_EQ(image.body, R"("assets/c/player-generated/p.png")");
}

TEST_F(AssetCommands, EmptyCardAnswersEmptyListAndZero) {
  EXPECT_EQ(app_.invoke("list_assets", {{"cardId", "new"}}).body, "[]");
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", "new"}}).body, "0");
  auto missing = app_.invoke("get_asset", {{"cardId", "new"}, {"assetId", "x"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.body, "素材不存在: x");
}

// Each call stops at its first bad key and reports it with serde-style type errors. No case
// creates the card folder.
TEST_F(AssetCommands, ArgumentErrorsNameTheFirstBadKey) {
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"upload_asset",
       {{"fileData", ""}, {"fileName", "f"}, {"mimeType", "image/png"}},
       "invalid args `cardId` for command `upload_asset`: command upload_asset missing required key cardId"},
      {"upload_asset",
       {{"cardId", "c"}, {"fileData", ""}, {"fileName", "f"}, {"mimeType", "image/png"}, {"tags", {1}}},
       "invalid args `tags` for command `upload_asset`: invalid type: integer `1`, expected a string"},
      {"list_assets",
       {{"cardId", nullptr}},
       "invalid args `cardId` for command `list_assets`: invalid type: null, expected a string"},
      {"get_assets_total_size",
       {{"cardId", 7}},
       "invalid args `cardId` for command `get_assets_total_size`: invalid type: integer `7`, expected a string"},
      {"export_card",
       {{"cardId", "c"}, {"includeHistory", "no"}},
       "invalid args `includeHistory` for command `export_card`: invalid type: string \"no\", expected a boolean"},
  };
  for (const auto& c : cases) {
    auto result = app_.invoke(c.command, c.args);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.body, c.error);
  }
  EXPECT_FALSE(testing::exists(app_.root() / "assets/c"));
}

TEST_F(AssetCommands, GetAssetMatchesTheListAndTheTotalIsTheSum) {
  // Sizes 0, 1 and 1000, so the expected total is 1001 and an empty file is included.
  for (std::size_t n : {0u, 1u, 1000u}) upload(std::string(n, 'x'));
  Json list = Json::parse(app_.invoke("list_assets", {{"cardId", "c"}}).body);
  std::uint64_t sum = 0;
  for (const auto& asset : list) {
    Json got = inner(app_.invoke("get_asset", {{"cardId", "c"}, {"assetId", asset["assetId"]}}));
    EXPECT_EQ(got["asset"], asset);
    EXPECT_EQ(util::base64::decode(got["data"].get<std::string>())->size(), asset["fileSize"].get<std::uint64_t>());
    sum += asset["fileSize"].get<std::uint64_t>();
  }
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", "c"}}).body, std::to_string(sum));

  // The stored file is named assetId plus the extension of fileName. Removing only the file keeps
  // the record, and get_asset then reports the OS error text.
  std::filesystem::remove(app_.root() / ("assets/c/" + list[0]["assetId"].get<std::string>() + ".png"));
  auto gone = app_.invoke("get_asset", {{"cardId", "c"}, {"assetId", list[0]["assetId"]}});
  EXPECT_EQ(gone.body, "读取素材文件失败: No such file or directory");
}

TEST_F(AssetCommands, PlayerImageDecodesFirst) {
  struct Case {
    std::string data;
    std::string filename;
    std::string error;
  };
  // Decoding happens before the filename check, so "!!!!" with ".." reports the base64 error. A
  // data-URL prefix and a newline are rejected, not stripped.
  const Case cases[] = {
      {"data:image/png;base64,iVBORw0KGgo=", "p.png", "Base64 解码失败: Invalid symbol 58, offset 4."},
      {"iVBO\nRw0KGgo=", "p.png", "Base64 解码失败: Invalid symbol 10, offset 4."},
      {"!!!!", "..", "Base64 解码失败: Invalid symbol 33, offset 0."},
      {util::base64::encode("x"), "..", "无效的文件名: .."},
  };
  for (const auto& c : cases) {
    auto result = app_.invoke("save_player_image", {{"cardId", "c"}, {"base64Data", c.data}, {"filename", c.filename}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.body, c.error);
  }
  EXPECT_FALSE(testing::exists(app_.root() / "assets/c"));

  // Empty data decodes to an empty file and is still saved.
  auto empty = app_.invoke("save_player_image", {{"cardId", "c"}, {"base64Data", ""}, {"filename", "e.png"}});
  EXPECT_EQ(empty.body, R"("assets/c/player-generated/e.png")");
  EXPECT_EQ(player_image("e.png"), "");
  for (std::string content : {"first", "2nd"})
    app_.invoke("save_player_image",
                {{"cardId", "c"}, {"base64Data", util::base64::encode(content)}, {"filename", "p.png"}});
  // A second save under the same name overwrites the first.
  EXPECT_EQ(player_image("p.png"), "2nd");
  EXPECT_EQ(app_.invoke("list_assets", {{"cardId", "c"}}).body, "[]");
  EXPECT_EQ(app_.invoke("get_assets_total_size", {{"cardId", "c"}}).body, "0");
}

}  // namespace
}  // namespace velmora
