/*
 * Builds minimal PNG, JPEG, GIF, WebP, BMP and ICO headers in memory and checks that
 * read_picture_size returns the declared width and height, or no value for cut-short or malformed
 * input. The helpers nest: bytes feeds segment and sof, riff wraps the three WebP chunk builders,
 * and dib serves both bmp and the images inside ico. A last test checks the refusal text and the
 * pixel count of PictureSize.
 */
#include "services/picture_size.h"

#include <gtest/gtest.h>

#include <string>

#include "support/picture_headers.h"

namespace velmora {
namespace {

using testing::be32;
using testing::le16;
using testing::le32;
using testing::png_header;

// Writes the low 16 bits big-endian, high byte first, so be16(0x0102) gives the bytes 01 02.
std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
// Puts the low 16 bits through le16 and appends bits 16 to 23 as a third byte, giving the
// three-byte sizes that VP8X uses.
std::string le24(std::uint32_t v) { return le16(v & 0xFFFF) + std::string(1, static_cast<char>(v >> 16)); }
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out += static_cast<char>(b);
  return out;
}

// A segment: marker, length (counting itself) and body.
std::string segment(int marker, const std::string& body) {
  // The length field counts its own two bytes, so an empty body is written with length 2.
  return bytes({0xFF, marker}) + be16(body.size() + 2) + body;
}
std::string sof(int marker, std::uint32_t width, std::uint32_t height) {
  // The frame body holds the precision byte, then height before width, then the component bytes.
  return segment(marker, "\x08" + be16(height) + be16(width) + bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
}
// Start-of-image marker; every JPEG case begins with it.
const std::string kSoi = bytes({0xFF, 0xD8});
const std::string kApp0 = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));

// The RIFF size counts the four bytes of "WEBP" plus the chunk, but not the 8-byte "RIFF" and size
// prefix.
std::string riff(const std::string& chunk) { return "RIFF" + le32(4 + chunk.size()) + "WEBP" + chunk; }
std::string vp8x(std::uint32_t width, std::uint32_t height) {
  // Stores width-1 and height-1 in 24 bits after four flag bytes, so vp8x(1 << 24, 1 << 24) writes
  // FF FF FF, the largest size the format can hold.
  return riff("VP8X" + le32(10) + bytes({0, 0, 0, 0}) + le24(width - 1) + le24(height - 1));
}
std::string vp8l(std::uint32_t width, std::uint32_t height) {
  // Width-1 takes the low 14 bits and height-1 the bits above them: vp8l(16'384, 3) packs 16383 |
  // 2 << 14. The 0x2F byte is the signature that the lossless case without a signature replaces
  // with 0x2E.
  return riff("VP8L" + le32(5) + bytes({0x2F}) + le32((width - 1) | (height - 1) << 14));
}
std::string vp8(std::uint32_t width, std::uint32_t height) {
  // The chunk length 10 covers three leading bytes, the three-byte start code and two 16-bit
  // sizes.
  return riff("VP8 " + le32(10) + bytes({0x9D, 0x01, 0x00}) + bytes({0x9D, 0x01, 0x2A}) + le16(width) + le16(height));
}

// A 40-byte info header: its size field, width and height as two's-complement 32-bit values, and
// 28 zero bytes, for 4 + 4 + 4 + 28 = 40. A negative height stands for a top-down bitmap.
std::string dib(std::int32_t width, std::int32_t height) {
  return le32(40) + le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
         std::string(28, '\0');
}
// "BM" plus 12 zero bytes fill the 14-byte file header that comes before the DIB.
std::string bmp(std::int32_t width, std::int32_t height) { return "BM" + std::string(12, '\0') + dib(width, height); }

// An icon whose entries are `images`, laid out one after another after the directory.
std::string ico(const std::vector<std::string>& images) {
  std::string directory = bytes({0, 0, 1, 0}) + le16(images.size());
  std::string data;
  // The first image starts after the 6-byte header and 16 bytes per entry, so two images give an
  // offset of 38.
  std::uint32_t offset = 6 + 16 * images.size();
  for (const auto& image : images) {
    // The width and height bytes of each entry are left zero, so the reader has to take the size
    // from each image's own header, found through the size and offset written here.
    directory += bytes({0, 0, 0, 0}) + le16(1) + le16(32) + le32(image.size()) + le32(offset + data.size());
    data += image;
  }
  return directory + data;
}

struct Known {
  const char* what;
  std::string data;
  std::uint32_t width, height;
};

TEST(PictureSize, ReadsTheDeclaredSizeOfEachFormat) {
  std::string many_segments = kSoi;
  // Each empty comment segment takes 4 bytes, so the frame appears only after 30,000 segments have
  // been walked.
  for (int i = 0; i < 30'000; ++i) many_segments += segment(0xFE, "");
  // An ICO DIB counts colour rows and mask rows together, so dib(48, 96) is expected as 48 × 48.
  // The largest entry wins, even when it is an embedded PNG. A top-down BMP gives a positive
  // height. The 0xC4 marker lies among the frame markers but must be skipped.
  const Known cases[] = {
      {"png", png_header(23'000, 23'000), 23'000, 23'000},
      {"png, any declared type", png_header(1, 2) + "IDAT", 1, 2},
      {"jpeg baseline after APP0 and DQT", kSoi + kApp0 + segment(0xDB, std::string(65, '\0')) + sof(0xC0, 640, 480),
       640, 480},
      {"jpeg progressive", kSoi + sof(0xC2, 65'535, 65'535), 65'535, 65'535},
      {"jpeg with fill bytes and restart markers", kSoi + bytes({0xFF, 0xFF, 0xFF, 0xD0}) + sof(0xC1, 3, 4), 3, 4},
      {"jpeg after DHT, which is no frame", kSoi + segment(0xC4, std::string(20, '\0')) + sof(0xC3, 7, 9), 7, 9},
      {"jpeg after 30,000 comments", many_segments + sof(0xC0, 8, 8), 8, 8},
      {"gif87a", "GIF87a" + le16(300) + le16(200), 300, 200},
      {"gif89a", "GIF89a" + le16(65'535) + le16(65'535) + bytes({0xF7, 0, 0}), 65'535, 65'535},
      {"webp extended", vp8x(16'384, 16'384), 16'384, 16'384},
      {"webp extended, 24-bit sizes", vp8x(1 << 24, 1 << 24), 1u << 24, 1u << 24},
      {"webp lossless", vp8l(16'384, 3), 16'384, 3},
      {"webp lossy", vp8(1920, 1080), 1920, 1080},
      {"bmp", bmp(800, 600), 800, 600},
      {"bmp top-down", bmp(800, -600), 800, 600},
      {"bmp core header", "BM" + std::string(12, '\0') + le32(12) + le16(20) + le16(10), 20, 10},
      {"ico: the largest entry, colours above the mask", ico({dib(16, 32), dib(48, 96)}), 48, 48},
      {"ico: an embedded png by its own header", ico({dib(16, 32), png_header(30'000, 30'000)}), 30'000, 30'000},
  };
  for (const auto& c : cases) {
    auto size = read_picture_size(c.data);
    // ASSERT ends the test at the first case with no size, before size-> would be dereferenced.
    ASSERT_TRUE(size.has_value()) << c.what;
    EXPECT_EQ(size->width, c.width) << c.what;
    EXPECT_EQ(size->height, c.height) << c.what;
  }
}

TEST(PictureSize, CutShortOrHostileHeadersAreUnknown) {
  const std::string png = png_header(23'000, 23'000);
  std::string jpeg = kSoi + kApp0 + sof(0xC0, 640, 480);
  std::string unending = kSoi;
  // 10,000 restart markers with neither a frame nor an end marker must end in no size.
  for (int i = 0; i < 10'000; ++i) unending += bytes({0xFF, 0xD0});
  // Cutting 14 bytes from the 19-byte SOF segment leaves its marker, length and precision, so the
  // size is missing. For the ICO case, substr(0, 18) keeps the 6-byte header and the entry up to
  // its size field, and an offset of 0xFFFFFFF0 is appended.
  const std::pair<const char*, std::string> cases[] = {
      {"nothing", ""},
      {"text", "hello"},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"99999\" height=\"99999\"/>"},
      {"png cut in its height", png.substr(0, 22)},
      {"png without IHDR first", png.substr(0, 12) + "IDAT" + png.substr(16)},
      {"png of zero width", png_header(0, 5)},
      {"jpeg cut in its frame header", jpeg.substr(0, jpeg.size() - 14)},
      {"jpeg with scan data before any frame", kSoi + segment(0xDA, "xx") + sof(0xC0, 1, 1)},
      {"jpeg ending before any frame", kSoi + bytes({0xFF, 0xD9}) + sof(0xC0, 1, 1)},
      {"jpeg of a height given later", kSoi + sof(0xC0, 640, 0)},
      {"jpeg segment length below two", kSoi + bytes({0xFF, 0xE0, 0, 1}) + sof(0xC0, 1, 1)},
      {"jpeg segment reaching past the end", kSoi + bytes({0xFF, 0xE0, 0xFF, 0xFF, 0})},
      {"jpeg bytes between segments", kSoi + "x" + sof(0xC0, 1, 1)},
      {"jpeg of restart markers only", unending},
      {"gif cut short", "GIF89a\x01"},
      {"webp of an unknown chunk", riff("VP8Q" + le32(10) + std::string(10, '\0'))},
      {"webp lossless without its signature", riff("VP8L" + le32(5) + bytes({0x2E}) + le32(0))},
      {"webp lossy without its start code", riff("VP8 " + le32(10) + std::string(10, '\0'))},
      {"webp extended cut short", vp8x(10, 10).substr(0, 28)},
      {"bmp of an unknown header size", "BM" + std::string(12, '\0') + le32(41'000) + std::string(36, '\0')},
      {"bmp of width zero", bmp(0, 10)},
      {"bmp of negative width", bmp(-5, 10)},
      {"ico whose entry points past the end", ico({dib(16, 32)}).substr(0, 18) + le32(0xFFFFFFF0)},
      {"ico claiming more entries than it holds", bytes({0, 0, 1, 0}) + le16(65'535) + std::string(32, '\0')},
      {"ico of no entries", bytes({0, 0, 1, 0, 0, 0})},
  };
  for (const auto& [what, data] : cases) EXPECT_FALSE(read_picture_size(data).has_value()) << what;
}

TEST(PictureSize, RefusalNamesThePictureAndItsSize) {
  EXPECT_EQ(picture_too_large_text("大图.png", {23'000, 23'000}),
            "图片 大图.png 的尺寸 23000 × 23000 像素超出上限（最多 5000 万像素）");
  // 65,535 × 65,535 = 4,294,836,225, just below 2^32, so the largest JPEG or GIF size still fits
  // in the unsigned count.
  EXPECT_EQ((PictureSize{65'535, 65'535}.pixels()), 4'294'836'225u);
}

}  // namespace
}  // namespace velmora
