#include "core/key_lock.h"

#include <functional>

namespace velmora {

std::mutex& KeyLockTable::of(std::string_view key) {
  return mutexes_[std::hash<std::string_view>{}(key) % mutexes_.size()];
}

KeyLockTable& card_file_locks() {
  static KeyLockTable* table = new KeyLockTable;  // never destroyed: detached tasks may outlive main
  return *table;
}

}  // namespace velmora
