/*
 * Calls the asset service from several threads at once and checks its stores afterward. The cases
 * are racing uploads to one card, racing uploads near the size quota, reads during repeated tag
 * rewrites, and two writers of one player image name. A last test invokes asset commands while the
 * database state lock is held. run_together holds every thread at a latch, so the calls overlap
 * instead of running one after another.
 */
#include <atomic>
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "core/state.h"
#include "services/asset_kinds.h"
#include "services/asset_service.h"
#include "support/app.h"

namespace velmora {
namespace {

using Json = nlohmann::json;
using testing::b64;
using testing::index_record;
using testing::payload;

using AssetConcurrency = testing::AssetStoreTest;

// Runs `body(i)` on `n` threads that start together.
template <class F>
void run_together(int n, F body) {
  // No thread runs its body until all n threads have arrived, which maximises the overlap.
  std::latch start(n);
  // jthreads join when this vector is destroyed, so run_together returns only after every body has
  // finished; that is also why the by-reference captures stay valid.
  std::vector<std::jthread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      body(i);
    });
}

TEST_F(AssetConcurrency, NoUploadIsLost) {
  // Eight threads each upload ten files, 80 in all, and each must appear both in the index and as
  // a .png in the folder.
  run_together(8, [this](int t) {
    for (int k = 0; k < 10; ++k)
      ASSERT_TRUE(
          services::upload_card_asset(log_, "c", b64(payload(100, t * 10 + k)), "f", "image/png", {}).has_value());
  });
  auto assets = services::load_asset_metadata("c")->assets;
  ASSERT_EQ(assets.size(), 80u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir("c"))) files += entry.path().extension() == ".png";
  EXPECT_EQ(files, 80u);
}

TEST_F(AssetConcurrency, QuotaHoldsUnderRacingUploads) {
  // The seed record leaves room for exactly five 1000-byte uploads. So of the 16 racers, 5 must be
  // accepted and 11 refused, and the total ends exactly at the quota.
  seed_index("c", index_record("seed", "c", "image/png", "image", services::kCardAssetQuota - 5 * 1000));
  std::atomic<int> accepted = 0;
  std::atomic<int> refused = 0;
  run_together(16, [&](int) {
    auto asset = services::upload_card_asset(log_, "c", b64(payload(1000)), "f", "image/png", {});
    if (asset) {
      ++accepted;
    } else {
      // rfind with position 0 is a prefix test: the refusal text has to start with the quota
      // message.
      EXPECT_EQ(asset.error().rfind("卡片素材总大小 ", 0), 0u) << asset.error();
      ++refused;
    }
  });
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(refused, 11);
  EXPECT_EQ(services::card_assets_total_size("c"), services::kCardAssetQuota);
}

TEST_F(AssetConcurrency, ReadsNeverMeetAHalfWrittenIndex) {
  auto asset = services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {});
  ASSERT_TRUE(asset.has_value());
  std::atomic<bool> done = false;
  std::jthread writer([&] {
    for (int i = 0; i < 100; ++i)
      EXPECT_TRUE(
          services::update_asset_tags_in_metadata(log_, "c", asset->asset_id, std::vector<std::string>(i % 7, "tag")));
    done = true;
  });
  int reads = 0;
  // The loop reads until the writer finishes and at least once. Every read must parse and list the
  // single asset, never a partial index.
  while (!done || reads == 0) {
    auto metadata = services::load_asset_metadata("c");
    ASSERT_TRUE(metadata.has_value()) << metadata.error();
    ASSERT_EQ(metadata->assets.size(), 1u);
    ++reads;
  }
}

TEST_F(AssetConcurrency, PlayerImagesUnderOneNameLeaveOneOfTheTwo) {
  const std::string big = payload(1 << 20, 1);
  const std::string small = payload(1000, 2);
  for (int round = 0; round < 20; ++round) {
    // One round writes 1 MiB and 1000 bytes under the same name, and the stored file must be
    // exactly one of them, never a mix.
    run_together(2, [&](int t) { ASSERT_TRUE(services::save_player_image_file("c", t == 0 ? big : small, "p.png")); });
    auto stored = testing::read_file(dir("c") + "/player-generated/p.png");
    EXPECT_TRUE(stored == big || stored == small) << "round " << round;
  }
}

TEST(AssetCommandsBesideTheDatabase, AnswerWhileDbStateIsHeld) {
  testing::TestApp app;
  testing::PinnedClock clock(1'700'000'000);
  // The DbState lock is held for the rest of the test, so both commands must answer without taking
  // it.
  auto guard = app.state().get<DbState>()->lock();
  ASSERT_TRUE(guard.has_value());
  auto upload = app.invoke(
      "upload_asset",
      {{"cardId", "c"}, {"fileData", b64("x")}, {"fileName", "f"}, {"mimeType", "image/png"}, {"tags", Json::array()}});
  EXPECT_TRUE(upload.ok) << upload.body;
  auto list = app.invoke("list_assets", {{"cardId", "c"}});
  EXPECT_TRUE(list.ok) << list.body;
}

}  // namespace
}  // namespace velmora
