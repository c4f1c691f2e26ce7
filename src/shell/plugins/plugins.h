#ifndef TINDRAL_SHELL_PLUGINS_PLUGINS_H_
#define TINDRAL_SHELL_PLUGINS_PLUGINS_H_

#include <memory>
#include <vector>

#include "shell/plugin.h"

namespace tindral::shell {

// The four plugins that run() registers, each with its default options.
std::unique_ptr<Plugin> make_dialog_plugin();
std::unique_ptr<Plugin> make_fs_plugin();
std::unique_ptr<Plugin> make_updater_plugin();
std::unique_ptr<Plugin> make_process_plugin();

// The shell's own plugins, which build_application appends after the
// registered ones, in this order: "path", "event", "window", "webview", "app",
// "resources", "image", "menu", then the channel transport.
std::vector<std::unique_ptr<Plugin>> make_builtin_plugins();

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_PLUGINS_H_
