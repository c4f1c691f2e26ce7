#ifndef TINDRAL_SHELL_PLUGINS_TABLE_PLUGIN_H_
#define TINDRAL_SHELL_PLUGINS_TABLE_PLUGIN_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/plugin.h"
#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"

// The shell's own plugins, apart from the plugins that run() registers.
namespace tindral::shell::builtin {

using Command = std::function<Result<nlohmann::json>(const nlohmann::json& args)>;

// A plugin made of a command table plus the commands it names but does not
// offer. Main thread only.
class TablePlugin : public Plugin {
 public:
  TablePlugin(std::string name, std::set<std::string> unsupported = {})
      : name_(std::move(name)), unsupported_(std::move(unsupported)) {}

  std::string_view name() const override { return name_; }

  Result<void> initialize(const nlohmann::json& /*settings*/, PluginHost& host) override {
    host_ = &host;
    return {};
  }

  bool handle(std::string_view command, CommandCall& call) override {
    auto it = commands_.find(std::string(command));
    if (it != commands_.end()) {
      answer(call, it->second(object_arguments(call)));
      return true;
    }
    if (unsupported_.count(std::string(command)) != 0) {
      answer(call, Error::plain(not_supported_text(name_, command)));
      return true;
    }
    return false;
  }

 protected:
  void add(std::string command, Command body) { commands_[std::move(command)] = std::move(body); }
  PluginHost& host() const { return *host_; }

 private:
  std::string name_;
  std::set<std::string> unsupported_;
  std::map<std::string, Command> commands_;
  PluginHost* host_ = nullptr;
};

// Argument readers of the built-in plugins' commands: each fails with the
// text the page sees when the argument is missing or of the wrong kind.
Result<std::string> text(const nlohmann::json& args, const char* key);
Result<std::vector<std::string>> texts(const nlohmann::json& args, const char* key);
Result<std::vector<uint8_t>> bytes(const nlohmann::json& args, const char* key);

// A UTF-8 path text as a path, and back.
std::filesystem::path to_path(const std::string& s);
std::string utf8_of(const std::filesystem::path& p);

// The plugins that make_builtin_plugins() puts together, one file each.
std::unique_ptr<Plugin> make_path_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_resources_plugin();
std::unique_ptr<Plugin> make_image_plugin();
std::unique_ptr<Plugin> make_menu_plugin();
std::unique_ptr<Plugin> make_channel_plugin();

}  // namespace tindral::shell::builtin

#endif  // TINDRAL_SHELL_PLUGINS_TABLE_PLUGIN_H_
