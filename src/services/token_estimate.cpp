#include "services/token_estimate.h"

#include <limits>

namespace velmora::services {

std::int64_t estimate_tokens(std::uint64_t byte_count) {
  const double product = static_cast<double>(byte_count) * 1.5;
  // Clamp before converting: an out-of-range double to integer conversion is undefined.
  if (product > 9223372036854774784.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(product);
}

}  // namespace velmora::services
