// The shell's "webview" plugin: the one web view, which fills window "main".
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

class WebviewPlugin : public TablePlugin {
 public:
  WebviewPlugin() : TablePlugin("webview", {"internal_toggle_devtools"}) {
    add("get_all_webviews", [this](const json&) -> Result<json> {
      json out = json::array();
      // The list names "main" only while the main window exists; otherwise it is empty.
      if (host().main_window_handle() != nullptr) out.push_back({{"label", "main"}, {"windowLabel", "main"}});
      return out;
    });
    add("webview_position", [this](const json& a) -> Result<json> {
      Result<GtkWidget*> v = view(a);
      if (!v.ok()) return v.error();
      GtkAllocation box;
      gtk_widget_get_allocation(*v, &box);
      // The allocation is in logical pixels, so it is multiplied by the scale factor: an
      // 800-pixel-wide view at scale 2 reports 1600.
      const int scale = gtk_widget_get_scale_factor(*v);
      return json{{"x", box.x * scale}, {"y", box.y * scale}};
    });
    add("webview_size", [this](const json& a) -> Result<json> {
      Result<GtkWidget*> v = view(a);
      if (!v.ok()) return v.error();
      GtkAllocation box;
      gtk_widget_get_allocation(*v, &box);
      const int scale = gtk_widget_get_scale_factor(*v);
      return json{{"width", box.width * scale}, {"height", box.height * scale}};
    });
  }

 private:
  // The one web view fills window "main".
  Result<GtkWidget*> view(const json& args) const {
    // A string label other than "main" fails; a missing or non-string label falls through to the
    // main window.
    auto label = args.find("label");
    if (label != args.end() && label->is_string() && label->get<std::string>() != "main") {
      return Error::plain("webview not found: " + label->get<std::string>());
    }
    auto* w = static_cast<GtkWindow*>(host().main_window_handle());
    // The web view is taken to be the window's single child; a missing window or child is reported
    // as not found.
    GtkWidget* child = w != nullptr ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    if (child == nullptr) return Error::plain("webview not found: main");
    return child;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

}  // namespace tindral::shell::builtin
