/*
 * Encodes and decodes Base64 with lookup tables built at compile time. decode sizes its output
 * from the terminal group, then decodes each full group before it with four pre-shifted tables
 * whose OR carries kBad for any bad symbol. It then checks the terminal group's padding and unused
 * bits, writing any error to a side string and leaving the output empty. encode maps each three
 * bytes to two 12-bit pair lookups.
 */
#include "util/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace velmora::util::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// This bit lies above any 24-bit group value, so one test after OR-ing four lookups catches a bad
// symbol anywhere in the group.
constexpr std::uint32_t kBad = 0x80000000u;

// kDecode[k][c]: the 6-bit value of symbol c pre-shifted for group position k, or kBad.
constexpr std::array<std::array<std::uint32_t, 256>, 4> make_decode_tables() {
  std::array<std::array<std::uint32_t, 256>, 4> t{};
  for (auto& row : t) row.fill(kBad);
  for (std::uint32_t v = 0; v < 64; ++v) {
    auto c = static_cast<unsigned char>(kAlphabet[v]);
    t[0][c] = v << 18;
    t[1][c] = v << 12;
    t[2][c] = v << 6;
    t[3][c] = v;
  }
  return t;
}
constexpr auto kDecode = make_decode_tables();

// kPairs[v]: the two symbols of the 12-bit value v.
constexpr std::array<std::array<char, 2>, 4096> make_pair_table() {
  std::array<std::array<char, 2>, 4096> t{};
  // For v=65, both symbols are kAlphabet[1], since 65>>6 is 1 and 65&63 is 1.
  for (std::size_t v = 0; v < 4096; ++v) t[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
  return t;
}
constexpr auto kPairs = make_pair_table();

// Row 3 holds the unshifted values, so it serves as both the membership test and the value table.
inline bool in_alphabet(unsigned char c) { return kDecode[3][c] != kBad; }
inline std::uint32_t value_of(unsigned char c) { return kDecode[3][c]; }

std::string invalid_symbol(unsigned char c, std::size_t offset) {
  return fmt::format("Invalid symbol {}, offset {}.", c, offset);
}

}  // namespace

std::expected<std::string, std::string> decode(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  if (n == 0) return std::string();

  // A lone trailing byte is judged before anything else.
  if (n % 4 == 1 && in[n - 1] != '=' && !in_alphabet(in[n - 1]))
    return std::unexpected(invalid_symbol(in[n - 1], n - 1));

  // The terminal group is the last full group when n % 4 == 0, else the partial tail.
  const std::size_t tail = n % 4 == 0 ? 4 : n % 4;
  const std::size_t tstart = n - tail;

  // Look at the terminal group first only to size the output; its errors are reported after
  // those of the groups before it.
  std::size_t symbols = 0;
  while (symbols < tail && in[tstart + symbols] != '=') ++symbols;
  // The count stops at the first "=". For n=8 with the text ending in two symbols and "==", tstart
  // is 4, symbols is 2 and out_size is 3+1=4.
  const std::size_t out_size = tstart / 4 * 3 + (symbols >= 2 ? symbols - 1 : 0);

  std::string out;
  std::string error;
  // Returning 0 on an error leaves the string empty, while error carries the reason.
  out.resize_and_overwrite(out_size, [&](char* dst, std::size_t) -> std::size_t {
    auto* o = reinterpret_cast<unsigned char*>(dst);
    for (std::size_t i = 0; i < tstart; i += 4, o += 3) {
      std::uint32_t v = kDecode[0][in[i]] | kDecode[1][in[i + 1]] | kDecode[2][in[i + 2]] | kDecode[3][in[i + 3]];
      if (v & kBad) [[unlikely]] {
        // The OR shows only that some symbol is bad, so this rescans the group to report the first
        // bad offset; the scan stops within the group because one of its four bytes set kBad.
        for (std::size_t k = i;; ++k)
          if (!in_alphabet(in[k])) {
            error = invalid_symbol(in[k], k);
            return 0;
          }
      }
      o[0] = static_cast<unsigned char>(v >> 16);
      o[1] = static_cast<unsigned char>(v >> 8);
      o[2] = static_cast<unsigned char>(v);
    }

    // Terminal group: symbols, then only "=".
    std::size_t first_eq = tail;
    for (std::size_t j = 0; j < tail; ++j) {
      unsigned char c = in[tstart + j];
      if (c == '=') {
        // An "=" in either of the first two places can never be padding, so it is reported as a
        // symbol.
        if (j < 2) {
          error = invalid_symbol(c, tstart + j);
          return 0;
        }
        if (first_eq == tail) first_eq = j;
      } else if (first_eq != tail) {
        // A symbol after padding is blamed on the first "="; for a terminal group of "AA=A", the
        // "=" at tstart+2 is reported.
        error = invalid_symbol('=', tstart + first_eq);
        return 0;
      } else if (!in_alphabet(c)) {
        error = invalid_symbol(c, tstart + j);
        return 0;
      }
    }
    // This is reached only by a tail of a single valid symbol, so the length reported equals n.
    if (symbols < 2) {
      error = fmt::format("Invalid input length: {}", tstart + symbols);
      return 0;
    }
    if (tail % 4 != 0) {  // symbols + "=" must fill the group
      error = "Invalid padding";
      return 0;
    }
    std::uint32_t v = 0;
    for (std::size_t j = 0; j < symbols; ++j) v |= value_of(in[tstart + j]) << (18 - 6 * j);
    // Two symbols carry 12 bits for one byte, leaving the low 16 bits of v unused; three carry 18
    // bits for two bytes, leaving 8.
    const std::uint32_t unused = symbols == 2 ? 0x00FFFFu : symbols == 3 ? 0x0000FFu : 0;
    if (v & unused) {
      std::size_t last = tstart + symbols - 1;
      error = fmt::format("Invalid last symbol {}, offset {}.", in[last], last);
      return 0;
    }
    for (std::size_t j = 0; j + 1 < symbols; ++j) o[j] = static_cast<unsigned char>(v >> (16 - 8 * j));
    return out_size;
  });
  if (!error.empty()) return std::unexpected(std::move(error));
  return out;
}

std::string encode(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t full = n / 3;
  const std::size_t rest = n % 3;
  // Each started group of three bytes gives four symbols; n=4 gives 2 groups and 8 symbols.
  const std::size_t out_size = (full + (rest ? 1 : 0)) * 4;
  std::string out;
  // libstdc++ 12 may pass the grown capacity as the second argument: return our own size.
  out.resize_and_overwrite(out_size, [&](char* dst, std::size_t) {
    char* o = dst;
    for (std::size_t i = 0; i < full * 3; i += 3, o += 4) {
      std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
      std::memcpy(o, kPairs[v >> 12].data(), 2);
      std::memcpy(o + 2, kPairs[v & 0xFFF].data(), 2);
    }
    if (rest) {
      std::uint32_t v = std::uint32_t{in[full * 3]} << 16;
      if (rest == 2) v |= std::uint32_t{in[full * 3 + 1]} << 8;
      o[0] = kAlphabet[v >> 18];
      o[1] = kAlphabet[(v >> 12) & 63];
      // One leftover byte yields two symbols and "==", while two leftover bytes yield three
      // symbols and "=".
      o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
      o[3] = '=';
    }
    return out_size;
  });
  return out;
}

}  // namespace velmora::util::base64
