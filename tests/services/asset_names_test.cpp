/*
 * Checks which card ids and file names the asset store accepts. Refused ids go through the command
 * bridge of a full test app: every command returns the same invalid-id error and the app's home
 * tree is unchanged. A refused player-image file name gives a separate error. Accepted ids, and an
 * asset id from a hand-edited index that points outside the card folder, are tried against the
 * services directly.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"
#include "support/app.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::b64;
using testing::exists;
using testing::index_record;
using testing::write_file;

using AssetNames = testing::AssetStoreTest;

class AssetNamesThroughBridge : public ::testing::Test {
 protected:
  testing::TestApp app_;  // its own data root, set up, with every command installed
  testing::PinnedClock clock_{1'700'000'000};
};

// Empty, dot names, both path separators, a colon, a drive-style prefix, an embedded NUL and a
// parent step; the NUL case is built with an explicit length so the byte is kept.
const std::string kRefused[] = {"", ".", "..", "a/b", "a\\b", "a:b", "C:x", std::string("a\0b", 3), "../x"};

TEST_F(AssetNamesThroughBridge, RefusedNamesTouchNothing) {
  const auto before = testing::snapshot(app_.root().home());
  for (const auto& id : kRefused) {
    const std::string error = "无效的卡片 ID: " + id;
    const std::pair<const char*, Json> calls[] = {
        {"upload_asset",
         {{"cardId", id},
          {"fileData", b64("x")},
          {"fileName", "f"},
          {"mimeType", "image/png"},
          {"tags", Json::array()}}},
        {"delete_asset", {{"cardId", id}, {"assetId", "a"}}},
        {"list_assets", {{"cardId", id}}},
        {"get_asset", {{"cardId", id}, {"assetId", "a"}}},
        {"update_asset_tags", {{"cardId", id}, {"assetId", "a"}, {"tags", Json::array()}}},
        {"get_assets_total_size", {{"cardId", id}}},
        {"save_player_image", {{"cardId", id}, {"base64Data", b64("x")}, {"filename", "p.png"}}},
        {"export_card", {{"cardId", id}, {"includeHistory", false}}},
    };
    for (const auto& [command, args] : calls) {
      auto result = app_.invoke(command, args);
      EXPECT_FALSE(result.ok) << command;
      EXPECT_EQ(result.body, error) << command;
    }
    // The same strings used as the file name of a player image under a valid card are refused with
    // the file-name error instead.
    auto image = app_.invoke("save_player_image", {{"cardId", "c"}, {"base64Data", b64("x")}, {"filename", id}});
    EXPECT_EQ(image.body, "无效的文件名: " + id);
  }
  EXPECT_EQ(testing::snapshot(app_.root().home()), before);
}

TEST_F(AssetNames, OrdinaryNamesPass) {
  // A leading double dot, spaces with non-ASCII text and an id-shaped string all pass, both as
  // card id and as player-image file name; the returned path is relative to the data root.
  for (std::string id : {"..a", "中文 卡", "0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f"}) {
    EXPECT_TRUE(services::upload_card_asset(log_, id, b64("x"), "f", "image/png", {}).has_value()) << id;
    EXPECT_EQ(services::save_player_image_file(id, "x", id), "assets/" + id + "/player-generated/" + id);
  }
}

TEST_F(AssetNames, HandEditedAssetIdNeverBecomesAPath) {
  const std::string evil = "../../cards/x";
  seed_index("c", index_record(evil, "c", "image/png", "image", 1));
  std::filesystem::create_directories(root_ / "cards");
  write_file(root_ / "cards/x.png", "keep");  // where the id would point
  const auto before = tree();
  const std::string error = "无效的文件名: " + evil;
  // Read and delete turn the asset id into a file path, so they refuse it and touch nothing; find
  // and tag update only touch the index, so they still work on that record.
  EXPECT_EQ(services::read_asset_base64("c", evil).error(), error);
  EXPECT_EQ(services::delete_card_asset(log_, "c", evil).error(), error);
  EXPECT_EQ(tree(), before);
  EXPECT_TRUE(exists(root_ / "cards/x.png"));
  EXPECT_TRUE(services::find_card_asset("c", evil).has_value());
  EXPECT_EQ(services::update_asset_tags_in_metadata(log_, "c", evil, {"t"})->tags, std::vector<std::string>{"t"});
}

}  // namespace
}  // namespace velmora
