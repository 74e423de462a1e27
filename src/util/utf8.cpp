#include "util/utf8.h"

#include <cstdint>
#include <cstring>

namespace velmora::util {
namespace {

// Scans the sequence starting at p[0] (n ≥ 1 bytes available). Returns its length when it is
// well-formed; otherwise sets `ok` false and returns the length of its maximal subpart (≥ 1).
inline std::size_t scan_sequence(const unsigned char* p, std::size_t n, bool& ok) {
  const unsigned char lead = p[0];
  std::size_t trail;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the first trailing byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
  } else if (lead == 0xE0) {
    trail = 2, lo = 0xA0;
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    trail = 2;
  } else if (lead == 0xED) {
    trail = 2, hi = 0x9F;
  } else if (lead == 0xF0) {
    trail = 3, lo = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    trail = 3;
  } else if (lead == 0xF4) {
    trail = 3, hi = 0x8F;
  } else {
    ok = false;
    return 1;
  }
  for (std::size_t i = 1; i <= trail; ++i) {
    if (i >= n || p[i] < lo || p[i] > hi) {
      ok = false;
      return i;
    }
    lo = 0x80, hi = 0xBF;
  }
  ok = true;
  return trail + 1;
}

}  // namespace

std::size_t utf8_valid_prefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i >= n) break;
    // A run of non-ASCII characters (CJK text stays in this loop).
    while (i < n && p[i] >= 0x80) {
      bool ok;
      const std::size_t len = scan_sequence(p + i, n - i, ok);
      if (!ok) return i;
      i += len;
    }
  }
  return n;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t valid = utf8_valid_prefix(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    bool ok;
    const std::size_t bad = scan_sequence(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), ok);
    out.append(kReplacementCharacter);
    bytes.remove_prefix(bad);
  }
}

bool is_valid_utf8(std::string_view s) { return utf8_valid_prefix(s) == s.size(); }

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  append_utf8_lossy(out, s);
  return out;
}

}  // namespace velmora::util
