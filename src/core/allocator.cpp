#include "core/allocator.h"

#include <malloc.h>

namespace velmora {

void tune_allocator() {
  // Fixing either value also stops glibc's own adjustment of both, so set the pair.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace velmora
