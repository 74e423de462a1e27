// An upload killed after its media file was written and before its index was saved leaves a
// file that nothing lists; the card's next index cycle removes such files, and only those.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"

namespace velmora {
namespace {

using testing::b64;
using testing::exists;
using testing::write_file;

using AssetLeftovers = testing::AssetStoreTest;

const std::string kUnlisted[] = {"0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f.png",
                                 "9e8d1a2b-0b5d-4c2b-3f7a-1c9e3c4d5e6f.mp4"};

TEST_F(AssetLeftovers, EachIndexCycleRemovesUnlistedMediaAndNothingElse) {
  struct Cycle {
    const char* card;
    // Runs the cycle on a card whose index lists `kept_id` and `other_id`.
    std::function<bool(const std::string& kept_id, const std::string& other_id)> run;
  };
  const Cycle cycles[] = {
      {"upload",
       [&](auto&, auto&) {
         return services::upload_card_asset(log_, "upload", b64("n"), "f", "image/png", {}).has_value();
       }},
      {"retag",
       [&](auto& id, auto&) { return services::update_asset_tags_in_metadata(log_, "retag", id, {"t"}).has_value(); }},
      {"delete", [&](auto&, auto& other) { return services::delete_card_asset(log_, "delete", other).has_value(); }},
  };
  for (const Cycle& c : cycles) {
    SCOPED_TRACE(c.card);
    auto listed = services::upload_card_asset(log_, c.card, b64("listed"), "f", "image/png", {});
    auto other = services::upload_card_asset(log_, c.card, b64("other"), "f", "audio/ogg", {});
    ASSERT_TRUE(listed && other);
    const std::string folder = dir(c.card);
    for (const auto& name : kUnlisted) write_file(folder + "/" + name, std::string(524'288, 'u'));
    const std::string kept[] = {
        listed->asset_id + ".png",
        "0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f.txt",  // not an extension of the table
        "0B5D1C9E-3F7A-4C2B-9E8D-1A2B3C4D5E6F.png",  // not the store's id form
        "0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f.png.1",
        "notes.png",
        "player-generated/0b5d1c9e-3f7a-4c2b-9e8d-1a2b3c4d5e6f.png",
    };
    std::filesystem::create_directories(folder + "/player-generated");
    for (const auto& name : kept) {
      if (!exists(folder + "/" + name)) write_file(folder + "/" + name, "keep");
    }
    ASSERT_TRUE(c.run(listed->asset_id, other->asset_id));
    for (const auto& name : kUnlisted) EXPECT_FALSE(exists(folder + "/" + name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(exists(folder + "/" + name)) << name;
  }
  EXPECT_EQ(log_lines_, "");
}

// While the index cannot be read or looked at, nothing counts as unlisted.
TEST_F(AssetLeftovers, AnUnknownIndexKeepsEveryFile) {
  struct Case {
    const char* name;
    std::function<void()> plant_index;
    bool upload_ok;
  };
  const Case cases[] = {
      {"unreadable", [&] { write_file(index_path("c"), "{ half a write"); }, false},
      {"a link loop", [&] { std::filesystem::create_symlink("metadata.json", index_path("c")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir("c"));
    std::filesystem::create_directories(dir("c"));
    c.plant_index();
    write_file(dir("c") + "/" + kUnlisted[0], "u");
    EXPECT_EQ(services::upload_card_asset(log_, "c", b64("n"), "f", "image/png", {}).has_value(), c.upload_ok);
    EXPECT_TRUE(exists(dir("c") + "/" + kUnlisted[0]));
  }
}

TEST_F(AssetLeftovers, AFailedRemovalIsLoggedAndTheCycleGoesOn) {
  const std::string in_the_way = dir("c") + "/" + kUnlisted[0];  // a folder, which unlink refuses
  std::filesystem::create_directories(in_the_way);
  ASSERT_TRUE(services::upload_card_asset(log_, "c", b64("n"), "f", "image/png", {}).has_value());
  EXPECT_TRUE(exists(in_the_way));
  EXPECT_NE(log_lines_.find("[WARN] 清理残留文件失败 " + in_the_way + ": Is a directory\n"), std::string::npos)
      << log_lines_;
}

}  // namespace
}  // namespace velmora
