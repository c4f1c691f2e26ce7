#ifndef TINDRAL_SHELL_STATE_REGISTRY_H_
#define TINDRAL_SHELL_STATE_REGISTRY_H_

#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "base/mutex_protected.h"

namespace tindral::shell {

// The application's managed state: at most one value of each type, looked up
// by type. Values are registered before the event loop starts and live until
// the process ends; commands on any thread read them.
class StateRegistry {
 public:
  StateRegistry() = default;
  StateRegistry(const StateRegistry&) = delete;
  StateRegistry& operator=(const StateRegistry&) = delete;

  // Stores `value` under its type. A second value of a type already held is a
  // broken invariant and fatal. Takes the registry's mutex once.
  template <typename T>
  void manage(T value) {
    insert(typeid(T), std::make_shared<T>(std::move(value)), typeid(T).name());
  }

  // The value of type T, or nullptr when none is held. Takes the registry's
  // mutex for the look-up only.
  template <typename T>
  std::shared_ptr<T> try_get() const {
    return std::static_pointer_cast<T>(find(typeid(T)));
  }

 private:
  // Takes the registry's mutex.
  void insert(std::type_index type, std::shared_ptr<void> value, std::string_view type_name);
  // Takes the registry's mutex.
  std::shared_ptr<void> find(std::type_index type) const;

  MutexProtected<std::unordered_map<std::type_index, std::shared_ptr<void>>> values_;
};

// Fatal when no value of type T is managed: commands rely on the state that
// start-up registers before any call can arrive.
[[noreturn]] void fatal_state_not_managed(std::string_view type_name);

// A shared reference to the managed value of type T. Takes the registry's
// mutex for the look-up only; the reference stays valid after it is released.
// A missing value is fatal.
template <typename T>
std::shared_ptr<T> read_managed_state(const StateRegistry& registry) {
  std::shared_ptr<T> value = registry.try_get<T>();
  if (value == nullptr) fatal_state_not_managed(typeid(T).name());
  return value;
}

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_STATE_REGISTRY_H_
