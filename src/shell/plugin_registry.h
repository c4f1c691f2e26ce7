#ifndef TINDRAL_SHELL_PLUGIN_REGISTRY_H_
#define TINDRAL_SHELL_PLUGIN_REGISTRY_H_

#include <memory>
#include <string_view>
#include <vector>

#include "shell/plugin.h"

namespace tindral::shell {

// The ordered plugin list of a builder and then of the built application.
// Used on the main thread only.
class PluginRegistry {
 public:
  // Appends `plugin`. A plugin registered earlier under the same name is
  // dropped first, so the newcomer takes the end of the list.
  void add(std::unique_ptr<Plugin> plugin);

  // The plugin registered as `name`, or nullptr.
  Plugin* find(std::string_view name) const;

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
  std::vector<std::string_view> names() const;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGIN_REGISTRY_H_
