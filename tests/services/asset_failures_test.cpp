#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"

namespace velmora {
namespace {

using testing::b64;
using testing::exists;
using testing::payload;
using testing::read_file;
using testing::write_file;

using AssetFailures = testing::AssetStoreTest;

// Lowers RLIMIT_FSIZE (which binds root too) with SIGXFSZ ignored; restores both.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(AssetFailures, FailedMediaWriteLeavesNoFile) {
  ASSERT_TRUE(upload_card_asset("c", b64("small"), "f", "image/png", {}).has_value());
  const auto before = tree();
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(upload_card_asset("c", b64(payload(5000)), "f", "image/png", {}).error(),
              "写入素材文件失败: File too large");
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FailedIndexWriteKeepsTheOldIndexAndDropsTheFile) {
  ASSERT_TRUE(upload_card_asset("c", b64("old"), "f", "image/png", {}).has_value());
  std::filesystem::create_directories(index_path("c") + ".tmp");
  const auto before = tree();
  EXPECT_EQ(upload_card_asset("c", b64("new"), "f", "image/png", {}).error(), "写入素材元数据失败: Is a directory");
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetFailures, FilesInPlaceOfFolders) {
  std::filesystem::create_directories(root_ / "assets");
  write_file(dir("c"), "a file");
  EXPECT_EQ(upload_card_asset("c", b64("x"), "f", "image/png", {}).error(), "创建素材目录失败: File exists");
  EXPECT_EQ(save_player_image_file("c", "x", "p.png").error(), "创建玩家生成图片目录失败: Not a directory");

  std::filesystem::create_directories(dir("d") + "/player-generated/p.png");
  EXPECT_EQ(save_player_image_file("d", "x", "p.png").error(), "写入玩家生成图片失败: Is a directory");
}

TEST_F(AssetFailures, StaleTemporaryIndexIsReused) {
  std::filesystem::create_directories(dir("c"));
  write_file(index_path("c") + ".tmp", "{ half a write");
  auto asset = upload_card_asset("c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  EXPECT_FALSE(exists(index_path("c") + ".tmp"));
  EXPECT_EQ(load_asset_metadata("c")->assets, std::vector<Asset>{*asset});
}

}  // namespace
}  // namespace velmora
