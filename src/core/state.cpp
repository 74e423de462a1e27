/*
 * DbState's poisoning lock and the program's registry. Each Guard records the uncaught-exception
 * count when it is made, so its destructor can tell unwinding from a normal release.
 */
#include "core/state.h"

#include <exception>

#include "core/state_registry.h"

namespace velmora {

DbState::Guard::Guard(DbState* state, std::unique_lock<std::mutex> lock)
    : state_(state), lock_(std::move(lock)), uncaught_(std::uncaught_exceptions()) {}

DbState::Guard::~Guard() {
  // Only a Guard that still owns the lock poisons the state, so a moved-from Guard stays silent.
  if (lock_.owns_lock() && std::uncaught_exceptions() > uncaught_) state_->poisoned_ = true;
}

std::expected<DbState::Guard, std::string> DbState::lock() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (poisoned_) return std::unexpected(kPoisonedLockError);
  return Guard(this, std::move(lock));
}

StateRegistry& global_state() {
  static StateRegistry* registry = new StateRegistry();
  return *registry;
}

}  // namespace velmora
