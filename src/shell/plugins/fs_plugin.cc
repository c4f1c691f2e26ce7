// The file-system plugin: the page's file access, within the "fs" scope of
// the grants.
#include <memory>
#include <optional>
#include <string>

#include "shell/application_context.h"
#include "shell/plugin_host.h"
#include "shell/plugins/fs_commands.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace tindral::shell {
namespace {

// Declines every command until initialize has built commands_; after that, commands_ decides which
// command names this plugin takes.
class FsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }

  // Uses the "fs" entry of the access rules' plugin scopes, or a default Scope when there is none.
  // The path-variable resolver keeps a reference to `host`, so the host must outlive this plugin.
  Result<void> initialize(const nlohmann::json& /*settings*/, PluginHost& host) override {
    const auto& scopes = host.context().access_rules.plugin_scopes;
    auto scope = scopes.find("fs");
    commands_.emplace(scope == scopes.end() ? Scope{} : scope->second,
                      [&host](const std::string& variable) { return host.resolve_path_variable(variable); });
    return {};
  }

  bool handle(std::string_view command, CommandCall& call) override {
    if (!commands_) return false;
    // An empty optional means FsCommands does not know the command, so it is reported as not
    // handled rather than answered.
    std::optional<Result<nlohmann::json>> result = commands_->run(command, call.arguments());
    if (!result) return false;
    answer(call, *result);
    return true;
  }

 private:
  // Empty until initialize runs.
  std::optional<FsCommands> commands_;
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace tindral::shell
