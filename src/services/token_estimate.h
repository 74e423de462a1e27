// The token estimate used when a provider reports no count.
#pragma once

#include <cstdint>

namespace velmora::services {

// trunc(n × 1.5) computed in double precision; a product above 9223372036854774784.0 (the largest
// double below 2^63) saturates at INT64_MAX. 3 → 4, 7 → 10, 1000 → 1500. Pure.
std::int64_t estimate_tokens(std::uint64_t byte_count);

}  // namespace velmora::services
