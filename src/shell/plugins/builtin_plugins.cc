// The shell's own plugins. Those that need a platform service the shell does
// not have (menus, the event bus to the page, mobile-only queries) are
// registered with their commands but answer that they are not supported.
#include <memory>
#include <vector>

#include "shell/plugins/plugins.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell {

std::vector<std::unique_ptr<Plugin>> make_builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
  out.push_back(builtin::make_path_plugin());
  out.push_back(builtin::make_event_plugin());
  out.push_back(builtin::make_window_plugin());
  out.push_back(builtin::make_webview_plugin());
  out.push_back(builtin::make_app_plugin());
  out.push_back(builtin::make_resources_plugin());
  out.push_back(builtin::make_image_plugin());
  out.push_back(builtin::make_menu_plugin());
  out.push_back(builtin::make_channel_plugin());
  return out;
}

}  // namespace tindral::shell
