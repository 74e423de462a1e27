/*
 * Exercises single operations of the asset store against hand-seeded indexes and media files. The
 * cases cover delete with the file missing or blocked, MIME types outside the table, base64 reads,
 * repeated ids, tag updates and player images. Seeding through index_record and write_file sets up
 * states an upload would not produce: a size field that does not match the file, a type with no
 * table extension, or two records with one id.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"

namespace velmora {
namespace {

using testing::b64;
using testing::exists;
using testing::index_record;
using testing::read_file;
using testing::write_file;

using AssetOps = testing::AssetStoreTest;

TEST_F(AssetOps, DeleteGoesOnWhenTheFileIsGone) {
  auto asset = services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value());
  // With the media file already gone, delete still succeeds and drops the index entry.
  std::filesystem::remove(dir("c") + "/" + asset->asset_id + ".png");
  EXPECT_TRUE(services::delete_card_asset(log_, "c", asset->asset_id).has_value());
  EXPECT_EQ(services::load_asset_metadata("c")->assets.size(), 0u);
}

TEST_F(AssetOps, TypeOutsideTheTableDeletesBinButCannotBeRead) {
  seed_index("c", index_record("a", "c", "image/tiff", "image", 1));
  // For a type outside the table the media file is looked up with a .bin extension: delete removes
  // it, while read and path lookup fail on the MIME type.
  write_file(dir("c") + "/a.bin", "x");
  EXPECT_EQ(services::read_asset_base64("c", "a").error(), "不支持的 MIME 类型: image/tiff");
  EXPECT_EQ(services::asset_file_path("c", "a").error(), "不支持的 MIME 类型: image/tiff");
  EXPECT_TRUE(services::delete_card_asset(log_, "c", "a").has_value());
  EXPECT_FALSE(exists(dir("c") + "/a.bin"));
}

// The index is written first: a file that cannot be removed after it (a folder in its place, which
// unlink refuses) stays unlisted with a WARN line, and the delete succeeds.
TEST_F(AssetOps, AFailedRemovalAfterTheIndexWriteIsLogged) {
  seed_index("c",
             index_record("a", "c", "image/png", "image", 1) + "," + index_record("b", "c", "image/png", "image", 1));
  write_file(dir("c") + "/b.png", "b");
  // A folder named like a's media file makes reading fail, and makes removal fail after the index
  // has been rewritten.
  std::filesystem::create_directories(dir("c") + "/a.png");
  EXPECT_EQ(services::read_asset_base64("c", "a").error(), "读取素材文件失败: Is a directory");
  EXPECT_TRUE(services::delete_card_asset(log_, "c", "a").has_value());
  const auto index = services::load_asset_metadata("c");
  ASSERT_TRUE(index.has_value());
  ASSERT_EQ(index->assets.size(), 1u);
  // b stays listed and a is gone from the index, although its folder remains on disk.
  EXPECT_EQ(index->assets[0].asset_id, "b");
  EXPECT_TRUE(exists(dir("c") + "/a.png"));
  EXPECT_NE(log_lines_.find("[WARN] 清理残留文件失败 " + dir("c") + "/a.png: Is a directory\n"), std::string::npos)
      << log_lines_;
}

TEST_F(AssetOps, ReadGivesOneLineOfBase64) {
  seed_index("c", index_record("a", "c", "image/png", "image", 0) + "," +
                      index_record("b", "c", "audio/mpeg", "audio", 0) + "," +
                      index_record("m", "c", "video/mp4", "video", 0));
  write_file(dir("c") + "/a.png", "");
  write_file(dir("c") + "/b.mp3", std::string(100, 'z'));
  // An empty file reads as an empty string, and the 100-byte file reads as plain base64 with no
  // line breaks; a listed video whose file is absent fails with the OS error.
  EXPECT_EQ(services::read_asset_base64("c", "a"), "");
  EXPECT_EQ(services::read_asset_base64("c", "b"), b64(std::string(100, 'z')));
  EXPECT_EQ(services::asset_file_path("c", "b"), dir("c") + "/b.mp3");
  EXPECT_EQ(services::read_asset_base64("c", "m").error(), "读取素材文件失败: No such file or directory");
}

TEST_F(AssetOps, FirstOfRepeatedIdsWins) {
  seed_index("c",
             index_record("a", "c", "image/png", "image", 1) + "," + index_record("a", "c", "audio/ogg", "audio", 2));
  // Lookups take the first record with a matching id and compare ids case-sensitively, so "A" is
  // unknown.
  EXPECT_EQ(services::find_card_asset("c", "a")->file_size, 1u);
  EXPECT_EQ(services::find_card_asset("c", "A").error(), "素材不存在: A");
  ASSERT_TRUE(services::update_asset_tags_in_metadata(log_, "c", "a", {"t"}).has_value());
  auto assets = services::load_asset_metadata("c")->assets;
  EXPECT_EQ(assets[0].tags, std::vector<std::string>{"t"});
  EXPECT_TRUE(assets[1].tags.empty());
  // Retag and delete each act on the first match only, so after the delete the second record, size
  // 2, is found.
  ASSERT_TRUE(services::delete_card_asset(log_, "c", "a").has_value());
  EXPECT_EQ(services::find_card_asset("c", "a")->file_size, 2u);
}

TEST_F(AssetOps, TagUpdateKeepsPlaceAndFields) {
  std::vector<Asset> uploaded;
  for (int i = 0; i < 3; ++i)
    uploaded.push_back(*services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {"old"}));
  // Tags are stored as given, with duplicates and the empty string kept; the result equals the
  // uploaded record with only its tags changed, and the listing keeps upload order.
  auto updated = services::update_asset_tags_in_metadata(log_, "c", uploaded[1].asset_id, {"b", "", "b"});
  ASSERT_TRUE(updated.has_value());
  uploaded[1].tags = {"b", "", "b"};
  EXPECT_EQ(*updated, uploaded[1]);
  EXPECT_EQ(services::load_asset_metadata("c")->assets, uploaded);
  EXPECT_EQ(services::update_asset_tags_in_metadata(log_, "c", "nope", {}).error(), "素材不存在: nope");
}

TEST_F(AssetOps, PlayerImagesStayOutsideTheIndex) {
  auto first = services::save_player_image_file("c", "one", "p.png");
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(*first, "assets/c/player-generated/p.png");
  // Saving again under the same name returns the same relative path and overwrites the earlier
  // content.
  EXPECT_EQ(services::save_player_image_file("c", "two", "p.png"), first);
  EXPECT_EQ(read_file(dir("c") + "/player-generated/p.png"), "two");
  // Player images are not indexed and do not count toward the card's total size.
  EXPECT_EQ(services::card_assets_total_size("c"), 0u);
  EXPECT_FALSE(exists(index_path("c")));
}

}  // namespace
}  // namespace velmora
