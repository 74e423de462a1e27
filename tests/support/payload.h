// Deterministic pseudo-random bytes, shared by tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::testing {

// `n` pseudo-random bytes from a fixed seed (xorshift64).
inline std::string payload(std::size_t n, std::uint64_t seed = 1) {
  std::string out(n, '\0');
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& c : out) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x);
  }
  return out;
}

}  // namespace velmora::testing
