#ifndef TINDRAL_SHELL_PLUGIN_H_
#define TINDRAL_SHELL_PLUGIN_H_

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_call.h"

namespace tindral::shell {

class PluginHost;

// A named set of commands that pages call as "plugin:<name>|<command>". The
// shell decides on access before a call reaches handle().
class Plugin {
 public:
  virtual ~Plugin() = default;

  // The name the plugin is registered under ("dialog", "fs", ...).
  virtual std::string_view name() const = 0;

  // Reads the plugin's own entry of the configuration's plugin settings (null
  // when the configuration has none) and prepares the plugin. Called once, on
  // the main thread, while the application is built; an error fails the build.
  virtual Result<void> initialize(const nlohmann::json& settings, PluginHost& host) = 0;

  // Runs `command` (the part after "|") for `call` and answers it, possibly
  // later from another thread. Returns false, leaving the call unanswered,
  // when the plugin has no such command. Called on the main thread.
  virtual bool handle(std::string_view command, CommandCall& call) = 0;

  // Scripts the shell injects into the page at document start, top frame only.
  virtual std::vector<std::string> page_scripts() const { return {}; }
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGIN_H_
