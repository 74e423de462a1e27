/*
 * Forces the asset service's writes to fail and checks what they leave on disk. It uses a file
 * size limit, a directory at the temporary index path, files where folders belong, and children
 * killed at random. Most tests snapshot the store with tree() before the failing call and require
 * the same tree after it, so a failure may leave neither a new file nor a changed index. The last
 * tests check that listed assets keep their files and that a stale temporary index does not block
 * the next write.
 */
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"
#include "support/file_size_limit.h"
#include "support/kill_at_random.h"

namespace velmora {
namespace {

using testing::b64;
using testing::exists;
using testing::FileSizeLimit;
using testing::payload;
using testing::read_file;
using testing::write_file;

using AssetFailures = testing::AssetStoreTest;

TEST_F(AssetFailures, FailedMediaWriteLeavesNoFile) {
  ASSERT_TRUE(services::upload_card_asset(log_, "c", b64("small"), "f", "image/png", {}).has_value());
  const auto before = tree();
  {
    // The limit is scoped to this block, so the tree comparison after it runs without the limit.
    FileSizeLimit limit(1000);
    EXPECT_EQ(services::upload_card_asset(log_, "c", b64(payload(5000)), "f", "image/png", {}).error(),
              "写入素材文件失败: File too large");
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FailedIndexWriteKeepsTheOldIndexAndDropsTheFile) {
  ASSERT_TRUE(services::upload_card_asset(log_, "c", b64("old"), "f", "image/png", {}).has_value());
  // A directory at the index's .tmp path makes its temporary write fail. The new media file
  // already written must then be removed again for the tree to match.
  std::filesystem::create_directories(index_path("c") + ".tmp");
  const auto before = tree();
  EXPECT_EQ(services::upload_card_asset(log_, "c", b64("new"), "f", "image/png", {}).error(),
            "写入素材元数据失败: Is a directory");
  EXPECT_EQ(tree(), before);
}

// A delete writes the index before it touches the file: a failed index write leaves both.
TEST_F(AssetFailures, FailedIndexWriteStopsTheDeleteBeforeTheFile) {
  auto asset = services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value());
  std::filesystem::create_directories(index_path("c") + ".tmp");
  const auto before = tree();
  EXPECT_EQ(services::delete_card_asset(log_, "c", asset->asset_id).error(), "写入素材元数据失败: Is a directory");
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, IndexWriteCutShortLeavesNoTemporaryIndex) {
  std::string records;
  for (int i = 0; i < 20; ++i)
    records += (i ? "," : "") + testing::index_record("a" + std::to_string(i), "c", "image/png", "image", 1);
  seed_index("c", records);
  const auto before = tree();
  {
    // This limit leaves room for the tiny media file but not for the index rewritten one record
    // longer, so the failure comes at the index write.
    FileSizeLimit limit(read_file(index_path("c"))->size() + 100);  // room for the media file, not the index
    EXPECT_EQ(services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {}).error(),
              "写入素材元数据失败: File too large");
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FilesInPlaceOfFolders) {
  std::filesystem::create_directories(root_ / "assets");
  // The card folder's path is a regular file. That makes the asset folder creation fail, and it
  // makes the player image folder under it fail as well.
  write_file(dir("c"), "a file");
  EXPECT_EQ(services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {}).error(),
            "创建素材目录失败: File exists");
  EXPECT_EQ(services::save_player_image_file("c", "x", "p.png").error(), "创建玩家生成图片目录失败: Not a directory");

  // A directory named p.png occupies the target, so the image write itself fails.
  std::filesystem::create_directories(dir("d") + "/player-generated/p.png");
  EXPECT_EQ(services::save_player_image_file("d", "x", "p.png").error(), "写入玩家生成图片失败: Is a directory");
}

// A child uploads and deletes in a loop and is killed at random moments: whatever the moment, every
// asset the index lists still has its file, and the next index cycle leaves no file unlisted.
TEST_F(AssetFailures, AKillNeverLeavesAListedAssetWithoutItsFile) {
  ASSERT_TRUE(services::upload_card_asset(log_, "c", b64("kept"), "f", "image/png", {}).has_value());
  // The fixed seed makes the kill moments, and so the rounds, the same on every run.
  std::mt19937 rng(20260611);
  for (int round = 0; round < 40; ++round) {
    ASSERT_EQ(testing::kill_at_random(rng,
                                      [&](unsigned) {
                                        auto asset = services::upload_card_asset(log_, "c", b64("passing"), "f",
                                                                                 "image/png", {});
                                        // The child reports success only if both the upload and
                                        // its delete succeed, and the empty string returned by
                                        // kill_at_random is the expected result of a round.
                                        return asset && services::delete_card_asset(log_, "c", asset->asset_id);
                                      }),
              "")
        << "round " << round << ": an upload or a delete failed";
    auto index = services::load_asset_metadata("c");
    ASSERT_TRUE(index.has_value()) << index.error();
    for (const Asset& a : index->assets)
      ASSERT_TRUE(exists(dir("c") + "/" + a.asset_id + ".png")) << "round " << round << ": " << a.asset_id;
  }
  // One more upload after the last kill must still succeed. Then the number of .png files must
  // equal the number of listed assets.
  auto asset = services::upload_card_asset(log_, "c", b64("last"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  std::size_t media = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir("c"))) media += entry.path().extension() == ".png";
  EXPECT_EQ(media, services::load_asset_metadata("c")->assets.size());
}

TEST_F(AssetFailures, StaleTemporaryIndexIsReused) {
  std::filesystem::create_directories(dir("c"));
  // The leftover .tmp holds invalid JSON. The upload must still succeed, leave no .tmp behind, and
  // produce an index holding only the new asset.
  write_file(index_path("c") + ".tmp", "{ half a write");
  auto asset = services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  EXPECT_FALSE(exists(index_path("c") + ".tmp"));
  EXPECT_EQ(services::load_asset_metadata("c")->assets, std::vector<Asset>{*asset});
}

}  // namespace
}  // namespace velmora
