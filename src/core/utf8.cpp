/*
 * UTF-8 is checked and repaired by alternating two scans: skip_ascii jumps over ASCII runs, and
 * json::detail::utf8_sequence_length measures each multibyte sequence, returning 0 for an
 * ill-formed one.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

#include "json/scan.h"

namespace velmora {
namespace {

// Index of the first byte at or after `i` that is not ASCII, or the size.
std::size_t skip_ascii(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  // Each step reads one eight-byte word through memcpy, which allows an unaligned address. Any set
  // high bit means a non-ASCII byte is somewhere in the word, and the byte-wise loop below finds
  // it.
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
    i += 8;
  }
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  std::size_t i = skip_ascii(bytes, 0);
  while (i < bytes.size()) {
    std::size_t len = json::detail::utf8_sequence_length(bytes.data(), i, bytes.size());
    if (len == 0) return false;
    i = skip_ascii(bytes, i + len);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t next = skip_ascii(bytes, i);
    out.append(bytes.data() + i, next - i);
    i = next;
    if (i == bytes.size()) break;
    std::size_t len = json::detail::utf8_sequence_length(bytes.data(), i, bytes.size());
    // One replacement character stands for each byte that starts no well-formed sequence, and
    // scanning resumes at the very next byte.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.data() + i, len);
      i += len;
    }
  }
  return out;
}

}  // namespace velmora
