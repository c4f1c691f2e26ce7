// The shell's "app" plugin: the application's name, version and identity.
#include <memory>
#include <string>

#include "shell/application_context.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// Example: major 1, minor 4, patch 0 gives "1.4.0".
std::string version_text(const PackageInfo::Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

// The two listener commands go in the second list, the same slot in which the event plugin passes
// its known but unsupported commands.
class AppPlugin : public TablePlugin {
 public:
  AppPlugin() : TablePlugin("app", {"register_listener", "remove_listener"}) {
    // These handlers read the host's context each time they are called, not at construction, when
    // no host has been given yet.
    add("name", [this](const json&) -> Result<json> { return json(host().context().package_info.name); });
    add("version", [this](const json&) -> Result<json> {
      return json(version_text(host().context().package_info.version));
    });
    add("identifier",
        [this](const json&) -> Result<json> { return json(host().context().config.identifier); });
    // The value comes from a compile-time macro, not from the application's context.
    add("shell_version", [](const json&) -> Result<json> { return json(TINDRAL_SHELL_VERSION); });
    // A program started from its build folder comes from no package.
    add("bundle_type", [](const json&) -> Result<json> { return json(nullptr); });
    // Answers a constant; nothing about the running windows is checked.
    add("supports_multiple_windows", [](const json&) -> Result<json> { return json(true); });
  }
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() { return std::make_unique<AppPlugin>(); }

}  // namespace tindral::shell::builtin
