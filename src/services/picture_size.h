// The pixel size a picture file declares, read from its header alone: nothing is decoded, and a
// picture too large to decode safely is recognised before anything allocates its pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct PictureSize {
  std::uint32_t width;
  std::uint32_t height;

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// A picture over this many pixels is never decoded (about 190 MiB of 32-bit pixels).
inline constexpr std::uint64_t kMaxPicturePixels = 50'000'000;

// The size declared by the header of `bytes`, recognised by content whatever its declared type:
// PNG (IHDR), JPEG (the first SOFn), GIF (the logical screen), WebP (VP8, VP8L, VP8X), BMP
// (core and info headers) and ICO/CUR (the largest entry, an embedded PNG by its own IHDR).
// Nothing for bytes that are none of these, or whose header is cut short or inconsistent.
// Reads only within `bytes`; the work is bounded whatever they hold.
std::optional<PictureSize> read_picture_size(std::string_view bytes);

// The refusal of a picture over kMaxPicturePixels, naming it and its size:
// "图片 {name} 的尺寸 {width} × {height} 像素超出上限（最多 5000 万像素）".
std::string picture_too_large_text(std::string_view name, PictureSize size);

}  // namespace velmora
