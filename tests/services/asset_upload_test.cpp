/*
 * Checks what upload_card_asset refuses and what it stores. Refused cases compare the exact error
 * and confirm that the temporary home's tree is unchanged. Accepted cases check the returned
 * record, the stored bytes and the extension picked from the MIME type. payload builds byte
 * strings of a set length and png_header builds picture headers that declare set dimensions, so
 * the size, quota and pixel limits can be hit exactly.
 */
#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "services/asset_service.h"
#include "support/picture_headers.h"

namespace velmora {
namespace {

using testing::b64;
using testing::payload;
using testing::read_file;

using AssetUpload = testing::AssetStoreTest;

TEST_F(AssetUpload, FirstFailingStepWinsAndNothingIsWritten) {
  std::string with_line_feed = b64(payload(3'000'000));
  // A line feed at offset 76 makes the data look like wrapped base64, which the decoder refuses at
  // that offset.
  with_line_feed.insert(76, "\n");
  struct Case {
    std::string card;
    std::string data;
    std::string mime;
    std::string error;
  };
  // MIME matching is exact and case-sensitive and keeps parameters. image/tiff counts as an image
  // for the size limit: 3,000,000 / 1,048,576 is 2.861, shown as 2.86MB. The valid 3 MB line-feed
  // case fails on base64, so decoding comes before the size check. The card "..", with text/plain,
  // bad base64 or an oversize image, reports those errors first, so the card id is checked last.
  const Case cases[] = {
      {"c", b64("x"), "IMAGE/PNG", "不支持的 MIME 类型: IMAGE/PNG"},
      {"c", b64("x"), "image", "不支持的 MIME 类型: image"},
      {"c", b64(payload(3'000'000)), "image/tiff", "文件大小 2.86MB 超出图片类型限制 2MB"},
      {"c", b64("x"), "image/", "不支持的 MIME 类型: image/"},
      {"c", b64("x"), "image/PNG", "不支持的 MIME 类型: image/PNG"},
      {"c", b64("x"), "image/png; charset=x", "不支持的 MIME 类型: image/png; charset=x"},
      {"c", with_line_feed, "image/png", "Base64 解码失败: Invalid symbol 10, offset 76."},
      {"c", "data:image/png;base64,iVBORw0KGgo=", "image/png", "Base64 解码失败: Invalid symbol 58, offset 4."},
      {"c", "QQ", "image/png", "Base64 解码失败: Invalid padding"},
      {"..", b64("x"), "text/plain", "不支持的 MIME 类型: text/plain"},
      {"..", "Q", "image/png", "Base64 解码失败: Invalid input length: 1"},
      {"..", b64(payload(2'097'153)), "image/png", "文件大小 2.00MB 超出图片类型限制 2MB"},
      {"..", b64("x"), "image/png", "无效的卡片 ID: .."},
  };
  const auto before = tree();
  for (const auto& c : cases) {
    auto asset = services::upload_card_asset(log_, c.card, c.data, "f", c.mime, {});
    ASSERT_FALSE(asset.has_value()) << c.mime;
    EXPECT_EQ(asset.error(), c.error);
  }
  EXPECT_EQ(tree(), before);
}

// Limits are 2 MiB for images (2,097,152 bytes), 15 MiB for video and 5 MiB for audio; a payload
// exactly at the limit is stored and one byte more is refused. The message rounds to two decimals,
// so 2,097,153 bytes shows as 2.00MB.
TEST_F(AssetUpload, PerKindLimitsPassAtTheLimit) {
  struct Case {
    const char* mime;
    std::size_t size;
    std::string error;  // empty: stored
  };
  const Case cases[] = {
      {"image/png", 2'097'152, ""},
      {"image/png", 2'097'153, "文件大小 2.00MB 超出图片类型限制 2MB"},
      {"image/gif", 3'276'800, "文件大小 3.12MB 超出图片类型限制 2MB"},  // 3.125 rounds to even
      {"video/mp4", 15'728'640, ""},
      {"video/mp4", 15'728'641, "文件大小 15.00MB 超出视频类型限制 15MB"},
      {"audio/wav", 5'242'880, ""},
      {"audio/wav", 5'242'881, "文件大小 5.00MB 超出音频类型限制 5MB"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A fresh card per case keeps earlier stored payloads out of the card total.
    std::string card = "card-" + std::to_string(n++);
    auto asset = services::upload_card_asset(log_, card, b64(payload(c.size)), "f", c.mime, {});
    if (c.error.empty()) {
      ASSERT_TRUE(asset.has_value()) << asset.error();
      EXPECT_EQ(asset->file_size, c.size);
    } else {
      ASSERT_FALSE(asset.has_value()) << c.mime << " " << c.size;
      EXPECT_EQ(asset.error(), c.error);
    }
  }
}

TEST_F(AssetUpload, PicturesOverTheirPixelLimitAreRefusedUnstored) {
  const auto before = tree();
  for (const char* mime : {"image/png", "image/jpeg", "image/svg+xml"}) {
    // 23,000 × 23,000 is 529,000,000 pixels, over the 50,000,000 limit. The same PNG header is
    // refused under jpeg and svg types too, so the check reads the bytes rather than the type; the
    // file name appears in the message.
    auto asset = services::upload_card_asset(log_, "c", b64(testing::png_header(23'000, 23'000)), "炸弹.png", mime, {});
    ASSERT_FALSE(asset.has_value()) << mime;
    EXPECT_EQ(asset.error(), "图片 炸弹.png 的尺寸 23000 × 23000 像素超出上限（最多 5000 万像素）") << mime;
  }
  EXPECT_EQ(tree(), before);
}

TEST_F(AssetUpload, PicturesUpToThePixelLimitAndOtherBytesAreStored) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* mime;
  };
  // 10,000 × 5,000 is exactly 50,000,000 pixels and passes. A cut header, bytes of no picture, and
  // a video type are not measured, so they are stored.
  const Case cases[] = {
      {"exactly the limit", testing::png_header(10'000, 5'000), "image/png"},
      {"a header cut short", testing::png_header(23'000, 23'000).substr(0, 20), "image/png"},
      {"bytes of no picture", "not a picture", "image/png"},
      {"a large picture's bytes as a video", testing::png_header(23'000, 23'000), "video/mp4"},
  };
  for (const auto& c : cases) {
    auto asset = services::upload_card_asset(log_, "c", b64(c.bytes), "f", c.mime, {});
    ASSERT_TRUE(asset.has_value()) << c.what << ": " << asset.error();
    EXPECT_EQ(services::read_asset_base64("c", *asset), b64(c.bytes)) << c.what;
  }
}

TEST_F(AssetUpload, QuotaCountsTheIndexAndSaturates) {
  constexpr std::uint64_t n = 1000;
  // 52,428,800 bytes is 50 MiB: a seeded total of 50 MiB minus 1000, plus a 1000-byte upload,
  // lands exactly on the limit and is allowed. The seeded record has no file, so the total comes
  // from the index's fileSize fields.
  seed_index("exact", testing::index_record("a", "exact", "image/png", "image", 52'428'800 - n));
  EXPECT_TRUE(services::upload_card_asset(log_, "exact", b64(payload(n)), "f", "image/png", {}).has_value());

  struct Case {
    std::uint64_t seeded;
    std::string error;
  };
  // One byte over makes 50 MiB plus one, which shows as 50.00MB. With UINT64_MAX seeded, the total
  // stays at UINT64_MAX, and dividing by 2^20 gives 2^44, printed as 17592186044416.00MB.
  const Case cases[] = {
      {52'428'800 - n + 1, "卡片素材总大小 50.00MB 超出限制 50MB"},
      // Without saturation the sum would wrap to n - 1 and pass.
      {UINT64_MAX, "卡片素材总大小 17592186044416.00MB 超出限制 50MB"},
  };
  for (const auto& c : cases) {
    seed_index("over", testing::index_record("a", "over", "image/png", "image", c.seeded));
    const auto before = tree();
    auto asset = services::upload_card_asset(log_, "over", b64(payload(n)), "f", "image/png", {});
    ASSERT_FALSE(asset.has_value());
    EXPECT_EQ(asset.error(), c.error);
    EXPECT_EQ(tree(), before);
  }
  seed_index("huge", testing::index_record("a", "huge", "image/png", "image", UINT64_MAX) + "," +
                         testing::index_record("b", "huge", "image/png", "image", 5));
  // The stand-alone total saturates as well: UINT64_MAX plus 5 stays UINT64_MAX.
  EXPECT_EQ(services::card_assets_total_size("huge"), UINT64_MAX);
}

TEST_F(AssetUpload, MimeTableGivesExtensionAndKind) {
  struct Case {
    const char* mime;
    const char* extension;
    AssetType type;
  };
  // image/jpg and image/jpeg both map to jpg, and audio/mp3 and audio/mpeg both map to mp3.
  // audio/webm gets weba, not the webm of video/webm.
  const Case cases[] = {
      {"image/png", "png", AssetType::image},   {"image/jpg", "jpg", AssetType::image},
      {"image/jpeg", "jpg", AssetType::image},  {"image/gif", "gif", AssetType::image},
      {"image/bmp", "bmp", AssetType::image},   {"image/ico", "ico", AssetType::image},
      {"image/webp", "webp", AssetType::image}, {"image/svg+xml", "svg", AssetType::image},
      {"video/mp4", "mp4", AssetType::video},   {"video/avi", "avi", AssetType::video},
      {"video/webm", "webm", AssetType::video}, {"video/quicktime", "mov", AssetType::video},
      {"audio/mp3", "mp3", AssetType::audio},   {"audio/mpeg", "mp3", AssetType::audio},
      {"audio/wav", "wav", AssetType::audio},   {"audio/ogg", "ogg", AssetType::audio},
      {"audio/aac", "aac", AssetType::audio},   {"audio/flac", "flac", AssetType::audio},
      {"audio/webm", "weba", AssetType::audio},
  };
  for (const auto& c : cases) {
    // Each upload stores the MIME string itself, so reading the file back under the expected
    // extension proves which extension was chosen.
    auto asset = services::upload_card_asset(log_, "card", b64(c.mime), "f", c.mime, {});
    ASSERT_TRUE(asset.has_value()) << asset.error();
    EXPECT_EQ(asset->asset_type, c.type) << c.mime;
    EXPECT_EQ(read_file(dir("card") + "/" + asset->asset_id + "." + c.extension), c.mime) << c.mime;
  }
}

TEST_F(AssetUpload, KeepsFieldsAsReceived) {
  // Card id, file name and tags are kept byte for byte, with no trimming, case change or
  // deduplication; the asset id has 36 characters.
  auto asset = services::upload_card_asset(log_, "中文 卡", b64("bytes"), " 名 .PNG", "image/png", {"a", "", "a"});
  ASSERT_TRUE(asset.has_value()) << asset.error();
  EXPECT_EQ(asset->asset_id.size(), 36u);
  EXPECT_EQ(asset->card_id, "中文 卡");
  EXPECT_EQ(asset->file_name, " 名 .PNG");
  EXPECT_EQ(asset->mime_type, "image/png");
  EXPECT_EQ(asset->file_size, 5u);
  EXPECT_EQ(asset->tags, (std::vector<std::string>{"a", "", "a"}));
  EXPECT_EQ(asset->created_at, "2023-11-14T22:13:20+00:00");
  EXPECT_EQ(services::find_card_asset("中文 卡", asset->asset_id), *asset);

  // An empty base64 string decodes to zero bytes and still creates a record and an empty .ogg
  // file.
  auto empty = services::upload_card_asset(log_, "中文 卡", "", "e", "audio/ogg", {});
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_EQ(empty->file_size, 0u);
  EXPECT_EQ(read_file(dir("中文 卡") + "/" + empty->asset_id + ".ogg"), "");
}

}  // namespace
}  // namespace velmora
