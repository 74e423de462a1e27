// Strict standard Base64 (RFC 4648 alphabet, "=" padding, one line).
//
// decode() accepts only canonical text: every byte in the alphabet, the padding in its canonical
// form and the unused bits of the last symbol zero; no blanks, line breaks or data-URL header.
// Its error texts are the codec's reasons shown to the user after "Base64 解码失败: ":
//   "Invalid symbol {byte}, offset {i}."       a byte outside the alphabet, or a misplaced "="
//   "Invalid last symbol {byte}, offset {i}."  non-zero unused bits in the last symbol
//   "Invalid input length: {n}"                a terminal group of a single symbol
//   "Invalid padding"                          missing or surplus "="
// Both functions size their output exactly and are pure and thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace velmora::util::base64 {

// The decoded bytes of `text`, or the reason it is not canonical Base64. "" decodes to "".
std::expected<std::string, std::string> decode(std::string_view text);

// The Base64 text of `bytes`: standard alphabet, "=" padding, no line breaks; "" for no bytes.
std::string encode(std::string_view bytes);

}  // namespace velmora::util::base64
