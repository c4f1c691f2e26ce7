// The shell's "event" plugin: known commands that are not supported.
#include <memory>
#include <set>
#include <string>

#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// The page's events travel over the bridge's callbacks, which this shell's
// bridge does not carry.
const std::set<std::string> kEventCommands = {"emit", "emit_to", "listen", "unlisten"};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() { return std::make_unique<TablePlugin>("event", kEventCommands); }

}  // namespace tindral::shell::builtin
