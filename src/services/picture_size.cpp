#include "services/picture_size.h"

#include <fmt/format.h>

namespace velmora {

namespace {

// Bounds-checked reads of fixed-width integers at an offset of the picture's bytes.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool has(std::size_t at, std::size_t count) const { return at <= data_.size() && count <= data_.size() - at; }
  bool starts(std::size_t at, std::string_view text) const {
    return has(at, text.size()) && data_.substr(at, text.size()) == text;
  }
  std::optional<std::uint32_t> u8(std::size_t at) const { return has(at, 1) ? std::optional(byte(at)) : std::nullopt; }
  std::optional<std::uint32_t> be16(std::size_t at) const {
    return has(at, 2) ? std::optional(byte(at) << 8 | byte(at + 1)) : std::nullopt;
  }
  std::optional<std::uint32_t> be32(std::size_t at) const {
    return has(at, 4) ? std::optional(byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3))
                      : std::nullopt;
  }
  std::optional<std::uint32_t> le16(std::size_t at) const {
    return has(at, 2) ? std::optional(byte(at) | byte(at + 1) << 8) : std::nullopt;
  }
  std::optional<std::uint32_t> le24(std::size_t at) const {
    return has(at, 3) ? std::optional(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16) : std::nullopt;
  }
  std::optional<std::uint32_t> le32(std::size_t at) const {
    return has(at, 4) ? std::optional(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24)
                      : std::nullopt;
  }
  Bytes from(std::size_t at) const { return Bytes(at <= data_.size() ? data_.substr(at) : std::string_view()); }

 private:
  std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
  std::string_view data_;
};

std::optional<PictureSize> sized(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return PictureSize{*width, *height};
}

std::optional<PictureSize> png_size(const Bytes& b) {
  if (!b.starts(0, "\x89PNG\r\n\x1a\n") || !b.starts(12, "IHDR")) return std::nullopt;
  return sized(b.be32(16), b.be32(20));
}

// Markers without a length: TEM, RST0–7, SOI.
bool standalone_marker(std::uint32_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD8); }
// SOF0–SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool frame_marker(std::uint32_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

std::optional<PictureSize> jpeg_size(const Bytes& b) {
  if (!b.starts(0, "\xFF\xD8")) return std::nullopt;
  std::size_t at = 2;
  // Each step moves forward by at least two bytes, so the walk ends within the data.
  while (b.has(at, 2)) {
    if (*b.u8(at) != 0xFF) return std::nullopt;
    const std::uint32_t marker = *b.u8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (standalone_marker(marker)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // EOI or scan data before any frame
    auto length = b.be16(at + 2);
    if (!length || *length < 2) return std::nullopt;
    // A height of 0 is given later by a DNL segment: unknown here.
    if (frame_marker(marker)) return sized(b.be16(at + 7), b.be16(at + 5));
    at += 2 + *length;
  }
  return std::nullopt;
}

std::optional<PictureSize> gif_size(const Bytes& b) {
  if (!b.starts(0, "GIF87a") && !b.starts(0, "GIF89a")) return std::nullopt;
  return sized(b.le16(6), b.le16(8));
}

std::optional<PictureSize> webp_size(const Bytes& b) {
  if (!b.starts(0, "RIFF") || !b.starts(8, "WEBP")) return std::nullopt;
  if (b.starts(12, "VP8X")) {
    auto w = b.le24(24), h = b.le24(27);
    if (!w || !h) return std::nullopt;
    return sized(*w + 1, *h + 1);
  }
  if (b.starts(12, "VP8L")) {
    auto bits = b.le32(21);
    if (!bits || b.u8(20) != 0x2F) return std::nullopt;
    return sized((*bits & 0x3FFF) + 1, (*bits >> 14 & 0x3FFF) + 1);
  }
  if (b.starts(12, "VP8 ")) {
    if (!b.starts(23, "\x9D\x01\x2A")) return std::nullopt;
    auto w = b.le16(26), h = b.le16(28);
    if (!w || !h) return std::nullopt;
    return sized(*w & 0x3FFF, *h & 0x3FFF);
  }
  return std::nullopt;
}

// A device-independent bitmap's header (BMP after its file header, an ICO entry's image).
// `stacked` halves the height, as an icon's image holds its mask below the colours.
std::optional<PictureSize> dib_size(const Bytes& b, bool stacked) {
  auto header = b.le32(0);
  if (!header) return std::nullopt;
  std::int64_t width = 0, height = 0;
  if (*header == 12) {
    auto w = b.le16(4), h = b.le16(6);
    if (!w || !h) return std::nullopt;
    width = *w;
    height = *h;
  } else if (*header >= 40 && *header <= 256) {
    auto w = b.le32(4), h = b.le32(8);
    if (!w || !h) return std::nullopt;
    width = static_cast<std::int32_t>(*w);
    height = static_cast<std::int32_t>(*h);
  } else {
    return std::nullopt;
  }
  if (height < 0) height = -height;  // top-down rows
  if (stacked) height /= 2;
  if (width <= 0 || width > UINT32_MAX || height <= 0 || height > UINT32_MAX) return std::nullopt;
  return PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<PictureSize> bmp_size(const Bytes& b) {
  if (!b.starts(0, "BM")) return std::nullopt;
  return dib_size(b.from(14), false);
}

// An icon's largest image, by the pixels its own header declares (an entry's one-byte sizes can
// understate an embedded PNG's). Any entry that cannot be read makes the whole icon unknown.
std::optional<PictureSize> ico_size(const Bytes& b) {
  if (!b.starts(0, std::string_view("\0\0\1\0", 4)) && !b.starts(0, std::string_view("\0\0\2\0", 4)))
    return std::nullopt;
  const std::uint32_t count = b.le16(4).value_or(0);
  if (count == 0 || !b.has(6, std::size_t{count} * 16)) return std::nullopt;
  std::optional<PictureSize> largest;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto offset = b.le32(6 + std::size_t{i} * 16 + 12);
    if (!offset) return std::nullopt;
    const Bytes image = b.from(*offset);
    auto size = image.starts(0, "\x89PNG") ? png_size(image) : dib_size(image, true);
    if (!size) return std::nullopt;
    if (!largest || size->pixels() > largest->pixels()) largest = size;
  }
  return largest;
}

}  // namespace

std::string picture_too_large_text(std::string_view name, PictureSize size) {
  return fmt::format("图片 {} 的尺寸 {} × {} 像素超出上限（最多 {} 万像素）", name, size.width, size.height,
                     kMaxPicturePixels / 10'000);
}

std::optional<PictureSize> read_picture_size(std::string_view bytes) {
  const Bytes b(bytes);
  for (auto reader : {png_size, jpeg_size, gif_size, webp_size, bmp_size, ico_size}) {
    if (auto size = reader(b)) return size;
  }
  return std::nullopt;
}

}  // namespace velmora
