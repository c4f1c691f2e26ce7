#include "shell/state_registry.h"

#include <string>

#include "platform/fatal.h"

namespace tindral::shell {

void StateRegistry::insert(std::type_index type, std::shared_ptr<void> value, std::string_view type_name) {
  bool inserted;
  {
    std::lock_guard guard(mutex_);
    inserted = values_.emplace(type, std::move(value)).second;
  }
  // Reported outside the lock: the mutex is held for one look-up only.
  if (!inserted) {
    platform::fatal("state for type '" + std::string(type_name) + "' is already being managed");
  }
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
  std::lock_guard guard(mutex_);
  auto it = values_.find(type);
  return it == values_.end() ? nullptr : it->second;
}

void fatal_state_not_managed(std::string_view type_name) {
  platform::fatal("state not managed for type '" + std::string(type_name) +
                  "': it must be managed before any command uses it");
}

}  // namespace tindral::shell
