/*
 * Assembles the application context from fixed settings: one frameless, transparent, always-on-top
 * main window, the application config that carries the updater's manifest endpoint and key, and
 * the package metadata. build_context puts these together with the assets it is given, the
 * platform's default window icon and the resolved access rules, and make_context only forwards to
 * it. Nothing is cached, so each call builds every part anew, access rules included.
 */
#include "config/context.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "config/acl/resolved_access_rules.h"
#include "platform/icon.h"

namespace tindral::config {
namespace {

// The release manifest is published as a download of the moving release tag
// "tindral-latest".
constexpr const char* kUpdaterEndpoint =
    "https://github.com/veltrane/tindral/releases/download/tindral-latest/latest.json";

// config/minisign.pub, base64-encoded: the minisign public key that verifies
// downloaded updates. Its secret half is kept outside the repository.
constexpr const char* kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDJGRjEyQTMyNTE2RDFCNQpSV1MxMFJZbG94TC9RZy85Njd3"
    "cGlPU3d5RWM0SEtNLzZENEN6NVFlczJLMEx5Qm9MbzRIWWZudgo=";

// The window labelled main loads index.html at 720 by 520, centred on screen, and can be shrunk to
// as little as 640 by 80.
shell::WindowConfig main_window() {
  shell::WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = "Tindral \u2014 Spotlight HUD";
  w.width = 720;
  w.height = 520;
  w.min_width = 640;
  w.min_height = 80;
  w.center = true;
  w.decorations = false;
  w.transparent = true;
  w.always_on_top = true;
  return w;
}

}  // namespace

shell::ApplicationConfig application_config() {
  shell::ApplicationConfig c;
  c.product_name = "tindral";
  c.version = "1.0.0";
  c.identifier = "com.veltrane.tindral";
  c.windows.push_back(main_window());
  c.dev_url = "http://127.0.0.1:1420/";
  c.frontend_dist = "../dist";
  c.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
             "icons/icon.ico"};
  // If the webview runtime has to be installed, a bootstrapper is downloaded and run silently.
  c.webview_install_mode = shell::WebviewInstallMode::kDownloadBootstrapper;
  c.webview_install_silent = true;
  // The updater finds its settings under the key updater: an array holding the one manifest
  // endpoint, and the key defined above.
  c.plugin_settings["updater"] = nlohmann::json{
      {"endpoints", nlohmann::json::array({kUpdaterEndpoint})},
      {"pubkey", kUpdaterPublicKey},
  };
  return c;
}

shell::PackageInfo package_info() {
  shell::PackageInfo p;
  p.name = "tindral";
  p.version = {1, 0, 0};
  p.authors = "The Tindral developers";
  p.description = "Tindral - Open Source Sub-Millisecond File Search & Smart Alias";
  p.crate_name = "tindral";
  return p;
}

shell::ApplicationContext build_context(shell::AssetSet assets) {
  shell::ApplicationContext context;
  context.config = application_config();
  context.assets = std::move(assets);
  context.default_window_icon = platform::load_default_window_icon();
  context.package_info = package_info();
  context.access_rules = resolved_access_rules();
  return context;
}

shell::ApplicationContext make_context(shell::AssetSet assets) { return build_context(std::move(assets)); }

}  // namespace tindral::config
