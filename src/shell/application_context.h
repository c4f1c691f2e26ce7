/*
 * Holds the configuration the shell is built from: the package's identity, the windows to open,
 * the embedded assets, the default icon and the access rules, gathered in ApplicationContext,
 * which Application::build takes by value. These are plain data with defaults, and nothing here
 * checks their values.
 */
#ifndef TINDRAL_SHELL_APPLICATION_CONTEXT_H_
#define TINDRAL_SHELL_APPLICATION_CONTEXT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/icon.h"
#include "shell/access_rules.h"
#include "shell/asset_set.h"

namespace tindral::shell {

// One window to open. The GTK layer rounds sizes to whole pixels and sets minimum or maximum hints
// only when either bound of that pair is given. It moves the window to x and y only when both are
// set, and otherwise centres it if center is true.
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool create = true, visible = true, focus = true, focusable = true, resizable = true;
  bool maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false, skip_taskbar = false, shadow = true;
  bool visible_on_all_workspaces = false, content_protected = false, drag_drop_enabled = true;
  bool use_https_scheme = false, zoom_hotkeys_enabled = false, incognito = false;
};

struct PackageInfo {
  std::string name;
  struct Version {
    uint64_t major = 0, minor = 0, patch = 0;
  } version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the module name the executable is built under
};

enum class WebviewInstallMode {
  kDownloadBootstrapper,
  kEmbedBootstrapper,
  kOfflineInstaller,
  kFixedRuntime,
  kSkip
};

struct ApplicationConfig {
  std::string product_name;
  std::string version;
  // Names the per-user config, data, cache and log folders, and the web view's data folder below
  // local data.
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string dev_url;  // development server address
  std::string frontend_dist;
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode = WebviewInstallMode::kDownloadBootstrapper;
  bool webview_install_silent = true;
  std::map<std::string, nlohmann::json> plugin_settings;  // plugin name -> its settings
};

// The one record the shell is built with.
struct ApplicationContext {
  ApplicationConfig config;
  AssetSet assets;
  std::optional<platform::WindowIcon> default_window_icon;
  PackageInfo package_info;
  AccessRules access_rules;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_APPLICATION_CONTEXT_H_
