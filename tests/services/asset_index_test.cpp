/*
 * Checks the on-disk index that each card's asset store keeps in metadata.json. It covers the
 * exact bytes the writer lays out, that a missing index reads as empty, that a broken or
 * unreadable index makes every operation fail without changing anything, and that keys the record
 * type does not know are dropped on the next write. index_readers builds a named table of
 * closures, one per store call that reads the index, so a test can run all of them against one
 * planted index and compare only their error text.
 */
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"

namespace velmora {
namespace {

using testing::b64;
using testing::read_file;
using testing::write_file;

using AssetIndex = testing::AssetStoreTest;

// Each store operation that reads the index, reduced to its error (or "" on success).
std::vector<std::pair<const char*, std::function<std::string()>>> index_readers(Logger& log, const std::string& card) {
  // Maps success to the empty string and failure to its message, so one EXPECT_EQ can compare an
  // expected error or an expected success.
  auto err = [](const auto& result) { return result ? std::string() : result.error(); };
  return {
      {"upload", [=, &log] { return err(services::upload_card_asset(log, card, b64("x"), "f", "image/png", {})); }},
      {"delete", [=, &log] { return err(services::delete_card_asset(log, card, "x")); }},
      {"find", [=] { return err(services::find_card_asset(card, "x")); }},
      {"read", [=] { return err(services::read_asset_base64(card, "x")); }},
      {"tags", [=, &log] { return err(services::update_asset_tags_in_metadata(log, card, "x", {})); }},
      {"total", [=] { return err(services::card_assets_total_size(card)); }},
      {"list", [=] { return err(services::load_asset_metadata(card)); }},
  };
}

TEST_F(AssetIndex, GoldenBytesThroughItsLife) {
  auto asset = services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {"t"});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  // head stops before tags and tail starts at createdAt, so the same surrounding bytes are checked
  // across upload, retag and delete; createdAt comes from the fixture's pinned clock.
  const std::string head = "{\n  \"assets\": [\n    {\n      \"assetId\": \"" + asset->asset_id +
                           "\",\n      \"cardId\": \"c\",\n      \"fileName\": \"f\",\n"
                           "      \"mimeType\": \"image/png\",\n      \"assetType\": \"image\",\n"
                           "      \"fileSize\": 1,\n";
  const std::string tail = "      \"createdAt\": \"2023-11-14T22:13:20+00:00\"\n    }\n  ]\n}";
  EXPECT_EQ(read_file(index_path("c")), head + "      \"tags\": [\n        \"t\"\n      ],\n" + tail);

  // Clearing the tags writes an empty array on one line, while every other byte of the record
  // stays as it was.
  ASSERT_TRUE(services::update_asset_tags_in_metadata(log_, "c", asset->asset_id, {}).has_value());
  EXPECT_EQ(read_file(index_path("c")), head + "      \"tags\": [],\n" + tail);

  ASSERT_TRUE(services::delete_card_asset(log_, "c", asset->asset_id).has_value());
  // Deleting the last asset keeps the file and writes an empty array rather than removing it.
  EXPECT_EQ(read_file(index_path("c")), "{\n  \"assets\": []\n}");
}

TEST_F(AssetIndex, NoIndexIsAnEmptyIndex) {
  EXPECT_EQ(services::card_assets_total_size("c"), 0u);
  EXPECT_EQ(services::load_asset_metadata("c"), AssetMetadata{});
  // Upload, total and list succeed on a missing index, so they are skipped; the other four calls
  // need an existing asset "x" and report it as absent.
  for (auto& [name, run] : index_readers(log_, "c")) {
    if (std::string_view(name) == "upload" || std::string_view(name) == "total" || std::string_view(name) == "list")
      continue;
    EXPECT_EQ(run(), "素材不存在: x") << name;
  }
  // Every reader above ran before any write, so the card folder must still not exist.
  EXPECT_FALSE(testing::exists(dir("c")));  // reads create nothing

  ASSERT_TRUE(services::upload_card_asset(log_, "c", b64("x"), "f", "image/png", {}).has_value());
  EXPECT_TRUE(testing::exists(index_path("c")));
}

TEST_F(AssetIndex, BrokenIndexBlocksEveryOperation) {
  struct Case {
    std::string content;
    std::string error;
  };
  // The two parse failures carry the parser's position text, and the schema failure names the
  // missing field; bytes after the JSON that are not UTF-8 fail at the read step, so that message
  // has a different prefix.
  const Case cases[] = {
      {"{", "解析素材元数据失败: EOF while parsing an object at line 1 column 1"},
      {"", "解析素材元数据失败: EOF while parsing a value at line 1 column 0"},
      {"{\"assets\":[{\"assetId\":\"a\"}]}", "解析素材元数据失败: missing field `cardId` at line 1 column 26"},
      {"{\"assets\":[]}\xFF", "读取素材元数据失败: stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(dir("c"));
    write_file(index_path("c"), c.content);
    // The snapshot is taken after planting, so the comparison below shows that even upload writes
    // nothing while the index is broken.
    const auto before = tree();
    for (auto& [name, run] : index_readers(log_, "c")) EXPECT_EQ(run(), c.error) << name << " on " << c.content;
    EXPECT_EQ(tree(), before);
  }
  // A folder in place of the index makes the read itself fail for every operation, upload and list
  // included.
  std::filesystem::remove(index_path("c"));
  std::filesystem::create_directories(index_path("c"));
  for (auto& [name, run] : index_readers(log_, "c")) EXPECT_EQ(run(), "读取素材元数据失败: Is a directory") << name;
}

TEST_F(AssetIndex, UnknownKeysVanishOnTheNextWrite) {
  seed_index("c", R"({"assetId":"a","cardId":"c","fileName":"f","mimeType":"image/png","assetType":"image",)"
                  R"("fileSize":1,"tags":[],"createdAt":"t","extra":{"deep":[1]}})");
  // The seeded record carries a nested extra key; the tag update rewrites the index from the known
  // fields only, so the key is gone afterwards.
  ASSERT_TRUE(services::update_asset_tags_in_metadata(log_, "c", "a", {"x"}).has_value());
  EXPECT_EQ(read_file(index_path("c"))->find("extra"), std::string::npos);
}

}  // namespace
}  // namespace velmora
