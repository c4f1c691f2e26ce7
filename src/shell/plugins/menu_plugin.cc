// The shell's "menu" plugin: this shell has no menus, so every command is
// known and answers that it is not supported.
#include <memory>
#include <set>
#include <string>

#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// Names that TablePlugin answers with a failure instead of declining. A call to "popup", for
// example, fails with the text "plugin:menu|popup is not supported by this shell". A name missing
// from this set is not handled by this plugin at all.
const std::set<std::string> kMenuCommands = {"append",
                                             "create_default",
                                             "get",
                                             "insert",
                                             "is_checked",
                                             "is_enabled",
                                             "items",
                                             "new",
                                             "popup",
                                             "prepend",
                                             "remove",
                                             "remove_at",
                                             "set_accelerator",
                                             "set_as_app_menu",
                                             "set_as_help_menu_for_nsapp",
                                             "set_as_window_menu",
                                             "set_as_windows_menu_for_nsapp",
                                             "set_checked",
                                             "set_enabled",
                                             "set_icon",
                                             "set_text",
                                             "text"};

}  // namespace

// No command is added to the table, so every name in kMenuCommands reaches the unsupported branch
// of TablePlugin::handle.
std::unique_ptr<Plugin> make_menu_plugin() { return std::make_unique<TablePlugin>("menu", kMenuCommands); }

}  // namespace tindral::shell::builtin
