/*
 * Keeps the plugins as owned pointers in the order they were added, with at most one per name, and
 * finds them by comparing names one by one.
 */
#include "shell/plugin_registry.h"

#include <algorithm>

namespace tindral::shell {

void PluginRegistry::add(std::unique_ptr<Plugin> plugin) {
  // The view points into the plugin, which stays alive when it moves into the list; erasing before
  // the push keeps the newcomer from being dropped itself.
  const std::string_view name = plugin->name();
  std::erase_if(plugins_, [name](const std::unique_ptr<Plugin>& p) { return p->name() == name; });
  plugins_.push_back(std::move(plugin));
}

Plugin* PluginRegistry::find(std::string_view name) const {
  auto it = std::find_if(plugins_.begin(), plugins_.end(),
                         [name](const std::unique_ptr<Plugin>& p) { return p->name() == name; });
  return it == plugins_.end() ? nullptr : it->get();
}

// The views live only as long as the plugins they came from.
std::vector<std::string_view> PluginRegistry::names() const {
  std::vector<std::string_view> names;
  names.reserve(plugins_.size());
  for (const auto& p : plugins_) names.push_back(p->name());
  return names;
}

}  // namespace tindral::shell
