/*
 * Keeps one type-erased shared value per std::type_index behind a mutex. The header's templates
 * cast to and from shared_ptr<void>, and a duplicate or missing type ends the process through
 * platform::fatal.
 */
#include "shell/state_registry.h"

#include <string>

#include "platform/fatal.h"

namespace tindral::shell {

void StateRegistry::insert(std::type_index type, std::shared_ptr<void> value, std::string_view type_name) {
  const bool inserted =
      values_.with_locked([&](auto& values) { return values.emplace(type, std::move(value)).second; });
  // Reported outside the lock: the mutex is held for one look-up only.
  if (!inserted) {
    platform::fatal("state for type '" + std::string(type_name) + "' is already being managed");
  }
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
  return values_.with_locked([&](const auto& values) -> std::shared_ptr<void> {
    auto it = values.find(type);
    // Absence yields nullptr, which try_get passes on and read_managed_state turns into
    // fatal_state_not_managed.
    return it == values.end() ? nullptr : it->second;
  });
}

void fatal_state_not_managed(std::string_view type_name) {
  platform::fatal("state not managed for type '" + std::string(type_name) +
                  "': it must be managed before any command uses it");
}

}  // namespace tindral::shell
