// The shell's "window" plugin: read-only queries of window "main".
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/application_context.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

class WindowPlugin : public TablePlugin {
 public:
  WindowPlugin() : TablePlugin("window", {"activity_name", "scene_identifier"}) {
    // A window without a title answers "" instead of null.
    query("title", [](GtkWindow* w) { return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); });
    query("inner_size", [](GtkWindow* w) {
      // gtk_window_get_size is in logical pixels; multiplying by the integer scale gives device
      // pixels, so 1000×700 at scale 2 is 2000×1400.
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      return json{{"width", width * scale}, {"height", height * scale}};
    });
    query("outer_size", [](GtkWindow* w) {
      // Includes the window-manager frame, unlike inner_size, and is all zero while the window is
      // not realized.
      GdkRectangle frame = frame_of(w);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return json{{"width", frame.width * scale}, {"height", frame.height * scale}};
    });
    query("inner_position", [](GtkWindow* w) {
      int x = 0, y = 0;
      // Root-window coordinates of the client area; stays (0, 0) while the window has no
      // GdkWindow.
      if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(g, &x, &y);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return json{{"x", x * scale}, {"y", y * scale}};
    });
    query("outer_position", [](GtkWindow* w) {
      GdkRectangle frame = frame_of(w);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return json{{"x", frame.x * scale}, {"y", frame.y * scale}};
    });
    query("is_always_on_top", [](GtkWindow* w) { return json(has_state(w, GDK_WINDOW_STATE_ABOVE)); });
    query("is_closable", [](GtkWindow* w) { return json(gtk_window_get_deletable(w) != FALSE); });
    query("is_decorated", [](GtkWindow* w) { return json(gtk_window_get_decorated(w) != FALSE); });
    query("is_enabled", [](GtkWindow* w) { return json(gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE); });
    query("is_focused", [](GtkWindow* w) { return json(gtk_window_is_active(w) != FALSE); });
    query("is_fullscreen", [](GtkWindow* w) { return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN)); });
    query("is_maximized", [](GtkWindow* w) { return json(gtk_window_is_maximized(w) != FALSE); });
    query("is_minimized", [](GtkWindow* w) { return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED)); });
    query("is_resizable", [](GtkWindow* w) { return json(gtk_window_get_resizable(w) != FALSE); });
    query("is_visible", [](GtkWindow* w) { return json(gtk_widget_is_visible(GTK_WIDGET(w)) != FALSE); });
    // Needs a resizable window and a main-window config that allows it; with no config entry it is
    // allowed.
    query("is_maximizable", [this](GtkWindow* w) {
      return json(gtk_window_get_resizable(w) != FALSE && (config() == nullptr || config()->maximizable));
    });
    // Comes from the config alone; the window's own state plays no part.
    query("is_minimizable",
          [this](GtkWindow*) { return json(config() == nullptr || config()->minimizable); });
    query("scale_factor",
          [](GtkWindow* w) { return json(static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w)))); });
    // A global GTK setting, not per window; it still fails when the main window is missing, since
    // query resolves it first.
    query("theme", [](GtkWindow*) {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      return json(dark ? "dark" : "light");
    });
    query("current_monitor", [](GtkWindow* w) {
      GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
      // Null when the window is not realized, which monitor_json turns into JSON null.
      GdkMonitor* m =
          g != nullptr ? gdk_display_get_monitor_at_window(gdk_display_get_default(), g) : nullptr;
      return monitor_json(m);
    });
    add("primary_monitor", [](const json&) -> Result<json> {
      // A display may have no primary monitor, and the answer is then null.
      return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default()));
    });
    add("available_monitors", [](const json&) -> Result<json> {
      json out = json::array();
      GdkDisplay* d = gdk_display_get_default();
      for (int i = 0; d != nullptr && i < gdk_display_get_n_monitors(d); ++i)
        out.push_back(monitor_json(gdk_display_get_monitor(d, i)));
      return out;
    });
    add("monitor_from_point", [](const json& a) -> Result<json> {
      auto x = a.find("x"), y = a.find("y");
      if (x == a.end() || y == a.end() || !x->is_number() || !y->is_number())
        return Error::plain("missing numbers `x` and `y`");
      GdkDisplay* d = gdk_display_get_default();
      if (d == nullptr) return json(nullptr);
      // Fractional coordinates are cut toward zero, so 10.9 becomes 10. They are passed on without
      // dividing by the scale factor.
      return monitor_json(gdk_display_get_monitor_at_point(d, static_cast<int>(x->get<double>()),
                                                           static_cast<int>(y->get<double>())));
    });
    add("cursor_position", [](const json&) -> Result<json> {
      GdkDisplay* d = gdk_display_get_default();
      GdkSeat* seat = d != nullptr ? gdk_display_get_default_seat(d) : nullptr;
      GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
      if (pointer == nullptr) return Error::plain("no pointer device");
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      // Coordinates come straight from the pointer device, without the scale multiplication used
      // elsewhere.
      return json{{"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}};
    });
    add("get_all_windows", [this](const json&) -> Result<json> {
      json out = json::array();
      if (host().main_window_handle() != nullptr) out.push_back("main");
      return out;
    });
    // Uses the same rule as is_maximizable; when it is not allowed, nothing happens. The answer is
    // always null.
    query("internal_toggle_maximize", [this](GtkWindow* w) {
      const bool allowed =
          gtk_window_get_resizable(w) != FALSE && (config() == nullptr || config()->maximizable);
      if (allowed) {
        if (gtk_window_is_maximized(w)) {
          gtk_window_unmaximize(w);
        } else {
          gtk_window_maximize(w);
        }
      }
      return json(nullptr);
    });
  }

 private:
  // Each query first resolves the window from the arguments; a not-found error is returned without
  // running body.
  void query(const std::string& command, std::function<json(GtkWindow*)> body) {
    add(command, [this, body = std::move(body)](const json& a) -> Result<json> {
      Result<GtkWindow*> w = window(a);
      if (!w.ok()) return w.error();
      return body(*w);
    });
  }

  // Same label rule as the web view: only a string label other than "main" is refused.
  Result<GtkWindow*> window(const json& args) const {
    auto label = args.find("label");
    if (label != args.end() && label->is_string() && label->get<std::string>() != "main") {
      return Error::plain("window not found: " + label->get<std::string>());
    }
    auto* w = static_cast<GtkWindow*>(host().main_window_handle());
    if (w == nullptr) return Error::plain("window not found: main");
    return w;
  }

  // Returns the first configured window labelled "main", or nullptr when none is configured.
  const WindowConfig* config() const {
    for (const auto& w : host().context().config.windows) {
      if (w.label == "main") return &w;
    }
    return nullptr;
  }

  static bool has_state(GtkWindow* w, GdkWindowState state) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    return g != nullptr && (gdk_window_get_state(g) & state) != 0;
  }

  // Left all zero when the window has no GdkWindow yet.
  static GdkRectangle frame_of(GtkWindow* w) {
    GdkRectangle r{0, 0, 0, 0};
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_frame_extents(g, &r);
    return r;
  }

  // Geometry and work area are both scaled to device pixels: 1920×1080 at scale 2 becomes
  // 3840×2160. name is the monitor model, or null when unknown.
  static json monitor_json(GdkMonitor* m) {
    if (m == nullptr) return json(nullptr);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(m, &geometry);
    gdk_monitor_get_workarea(m, &work);
    const int scale = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    const auto rect = [scale](const GdkRectangle& r) {
      return json{{"position", {{"x", r.x * scale}, {"y", r.y * scale}}},
                  {"size", {{"width", r.width * scale}, {"height", r.height * scale}}}};
    };
    json out = rect(geometry);
    out["name"] = model != nullptr ? json(model) : json(nullptr);
    out["scaleFactor"] = static_cast<double>(scale);
    out["workArea"] = rect(work);
    return out;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

}  // namespace tindral::shell::builtin
