// Per-key mutual exclusion for files named after an id (card files, per-card indexes, caches).
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace velmora {

// A fixed array of mutexes picked by a hash of the key: memory does not grow with the keys
// seen, and two keys may share a mutex (harmless: it only serialises more). Thread-safe.
//
// Never wait for the DbState lock while holding one of these, and never take one while holding
// the DbState lock.
class KeyLockTable {
 public:
  std::mutex& of(std::string_view key);

 private:
  std::array<std::mutex, 64> mutexes_;
};

// The process-wide table that serialises writes and removals of one card's file.
KeyLockTable& card_file_locks();

}  // namespace velmora
