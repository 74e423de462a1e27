#include <filesystem>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"
#include "support/file_size_limit.h"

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
  ASSERT_TRUE(upload_card_asset(log_, "c", b64("small"), "f", "image/png", {}).has_value());
  const auto before = tree();
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(upload_card_asset(log_, "c", b64(payload(5000)), "f", "image/png", {}).error(),
              "写入素材文件失败: File too large");
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FailedIndexWriteKeepsTheOldIndexAndDropsTheFile) {
  ASSERT_TRUE(upload_card_asset(log_, "c", b64("old"), "f", "image/png", {}).has_value());
  std::filesystem::create_directories(index_path("c") + ".tmp");
  const auto before = tree();
  EXPECT_EQ(upload_card_asset(log_, "c", b64("new"), "f", "image/png", {}).error(), "写入素材元数据失败: Is a directory");
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, IndexWriteCutShortLeavesNoTemporaryIndex) {
  std::string records;
  for (int i = 0; i < 20; ++i) records += (i ? "," : "") + testing::index_record("a" + std::to_string(i), "c", "image/png", "image", 1);
  seed_index("c", records);
  const auto before = tree();
  {
    FileSizeLimit limit(read_file(index_path("c"))->size() + 100);  // room for the media file, not the index
    EXPECT_EQ(upload_card_asset(log_, "c", b64("x"), "f", "image/png", {}).error(), "写入素材元数据失败: File too large");
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FilesInPlaceOfFolders) {
  std::filesystem::create_directories(root_ / "assets");
  write_file(dir("c"), "a file");
  EXPECT_EQ(upload_card_asset(log_, "c", b64("x"), "f", "image/png", {}).error(), "创建素材目录失败: File exists");
  EXPECT_EQ(save_player_image_file("c", "x", "p.png").error(), "创建玩家生成图片目录失败: Not a directory");

  std::filesystem::create_directories(dir("d") + "/player-generated/p.png");
  EXPECT_EQ(save_player_image_file("d", "x", "p.png").error(), "写入玩家生成图片失败: Is a directory");
}

TEST_F(AssetFailures, StaleTemporaryIndexIsReused) {
  std::filesystem::create_directories(dir("c"));
  write_file(index_path("c") + ".tmp", "{ half a write");
  auto asset = upload_card_asset(log_, "c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  EXPECT_FALSE(exists(index_path("c") + ".tmp"));
  EXPECT_EQ(load_asset_metadata("c")->assets, std::vector<Asset>{*asset});
}

}  // namespace
}  // namespace velmora
