#ifndef TINDRAL_SHELL_SHELL_BUILDER_H_
#define TINDRAL_SHELL_SHELL_BUILDER_H_

#include <memory>
#include <string>
#include <utility>

#include "shell/command_call.h"
#include "shell/dispatch.h"
#include "shell/plugin.h"
#include "shell/plugin_registry.h"
#include "shell/state_registry.h"

namespace tindral::shell {

// Collects what the application is built from. Used on the main thread.
class ShellBuilder {
 public:
  // An empty builder: no plugins, no managed state and a handler that handles
  // nothing. Draws the run's key from the OS random source.
  ShellBuilder();

  // Appends `plugin`; an earlier plugin of the same name is dropped first.
  ShellBuilder& register_plugin(std::unique_ptr<Plugin> plugin);

  // Stores `value` in the managed-state registry under its type. A second
  // value of a type already held is fatal. Takes the registry's lock once.
  template <typename T>
  ShellBuilder& manage_state(T value) {
    states_->manage(std::move(value));
    return *this;
  }

  // Replaces the default handler.
  ShellBuilder& set_command_handler(CommandHandler handler);

  // The key the page presents with every call: 64 hexadecimal digits.
  const std::string& key() const { return key_; }
  const PluginRegistry& plugins() const { return plugins_; }

 private:
  friend class Application;

  std::string key_;
  PluginRegistry plugins_;
  std::shared_ptr<StateRegistry> states_;
  CommandHandler handler_;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_SHELL_BUILDER_H_
