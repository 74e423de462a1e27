// How the process's heap treats large blocks.
#pragma once

namespace velmora {

// Lets freed large blocks be reused instead of going back to the kernel at once. By default a
// block of a few hundred KiB is mapped for itself and unmapped when freed, and free memory at
// the heap's top is returned early; a command that builds a multi-MB card text or reply then
// pays a page fault for every 4 KiB of it on every call. After this, blocks below 32 MiB come
// from the heap, and up to 64 MiB of free memory stays at each heap's top.
//
// Call once at start, before any other thread runs.
void tune_allocator();

}  // namespace velmora
