// A deterministic generator of a large, realistic card for the benchmarks.
#pragma once

#include <cstddef>

#include "models/card.h"

namespace velmora::bench {

// About 8 MB of pretty text: ~85% data-URL Base64 (a ~2.5 MB cover, four characters with an
// avatar, a portrait and two multi-angle portraits), the rest Chinese and English prose with
// line breaks, quotes and tabs: ~40 world-book entries, ~12 prompt blocks, intro HTML/CSS/JS,
// summaries and variables. The same card on every call.
RpCard generate_card();

}  // namespace velmora::bench
