// Shared state kept by type, handed to command handlers.
//
// Thread-safe. Values are shared: a task that took one keeps it alive. The program's registry
// and its values are never destroyed, so detached command threads never see them die at exit.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace velmora {

class StateRegistry {
 public:
  // Registers `value` under its type. When the type is already held, the first value stays,
  // `value` is destroyed before this returns, and the result is false.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), value);
      if (inserted) return true;
    }
    value.reset();  // the caller's last reference, unless it kept one
    return false;
  }

  // The value registered for T, or null.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // The value registered for T. Asking before set-up registered it is a bug: throws.
  template <class T>
  std::shared_ptr<T> get() const {
    auto value = try_get<T>();
    if (!value) throw std::logic_error(std::string("state not registered: ") + typeid(T).name());
    return value;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// The program's registry; allocated once and never destroyed.
StateRegistry& global_state();

}  // namespace velmora
