// The shell's own plugins. Those that need a platform service the shell does
// not have (menus, the event bus to the page, mobile-only queries) are
// registered with their commands but answer that they are not supported.
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/access_rules.h"
#include "shell/application_context.h"
#include "shell/plugin_host.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/plugins.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Command = std::function<Result<json>(const json& args)>;

// A plugin made of a command table plus the commands it names but does not
// offer. Main thread only.
class TablePlugin : public Plugin {
 public:
  TablePlugin(std::string name, std::set<std::string> unsupported = {})
      : name_(std::move(name)), unsupported_(std::move(unsupported)) {}

  std::string_view name() const override { return name_; }

  Result<void> initialize(const json& /*settings*/, PluginHost& host) override {
    host_ = &host;
    return {};
  }

  bool handle(std::string_view command, CommandCall& call) override {
    auto it = commands_.find(std::string(command));
    if (it != commands_.end()) {
      answer(call, it->second(object_arguments(call)));
      return true;
    }
    if (unsupported_.count(std::string(command)) != 0) {
      answer(call, Error::plain(not_supported_text(name_, command)));
      return true;
    }
    return false;
  }

 protected:
  void add(std::string command, Command body) { commands_[std::move(command)] = std::move(body); }
  PluginHost& host() const { return *host_; }

 private:
  std::string name_;
  std::set<std::string> unsupported_;
  std::map<std::string, Command> commands_;
  PluginHost* host_ = nullptr;
};

Result<std::string> text(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string())
    return Error::plain(std::string("missing text argument `") + key + "`");
  return it->get<std::string>();
}

Result<std::vector<std::string>> texts(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_array())
    return Error::plain(std::string("missing list argument `") + key + "`");
  std::vector<std::string> out;
  for (const auto& v : *it) {
    if (!v.is_string()) return Error::plain(std::string("`") + key + "` must hold texts");
    out.push_back(v.get<std::string>());
  }
  return out;
}

fs::path to_path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// The path without the trailing separator that lexical folding may leave.
std::string tidy(const fs::path& p) {
  fs::path n = p.lexically_normal();
  std::string s = utf8_of(n);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

// --- the resource table that images live in ----------------------------

struct Resources {
  uint64_t next = 1;
  std::map<uint64_t, GdkPixbuf*> images;  // owned references
};

Resources& resources() {
  static Resources* table = new Resources();
  return *table;
}

Result<GdkPixbuf*> image_of(const json& args) {
  auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer() || rid->get<int64_t>() < 0)
    return Error::plain("missing number argument `rid`");
  auto it = resources().images.find(rid->get<uint64_t>());
  if (it == resources().images.end()) return Error::plain("resource id " + rid->dump() + " is invalid");
  return it->second;
}

json keep_image(GdkPixbuf* pixbuf) {
  // Every image is kept as 8-bit RGBA.
  GdkPixbuf* rgba =
      gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  g_object_unref(pixbuf);
  const uint64_t id = resources().next++;
  resources().images[id] = rgba;
  return json(id);
}

Result<std::vector<uint8_t>> bytes(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_array())
    return Error::plain(std::string("missing byte list `") + key + "`");
  std::vector<uint8_t> out;
  out.reserve(it->size());
  for (const auto& b : *it) {
    if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
      return Error::plain(std::string("`") + key + "` must hold bytes");
    out.push_back(static_cast<uint8_t>(b.get<uint64_t>()));
  }
  return out;
}

// --- plugins --------------------------------------------------------------

class PathPlugin : public TablePlugin {
 public:
  PathPlugin() : TablePlugin("path") {
    add("basename", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      std::string name = utf8_of(to_path(*p).filename());
      if (name.empty()) return Error::plain("the path has no last component");
      Result<std::string> ext = text(a, "ext");
      if (ext.ok() && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
        name.resize(name.size() - ext->size());
      }
      return json(name);
    });
    add("dirname", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      fs::path path = to_path(*p);
      if (!path.has_parent_path() || path.parent_path() == path)
        return Error::plain("the path has no parent");
      return json(utf8_of(path.parent_path()));
    });
    add("extname", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      std::string ext = utf8_of(to_path(*p).extension());
      if (ext.size() < 2) return Error::plain("the path has no extension");
      return json(ext.substr(1));
    });
    add("is_absolute", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      return json(to_path(*p).is_absolute());
    });
    add("join", [](const json& a) -> Result<json> {
      Result<std::vector<std::string>> parts = texts(a, "paths");
      if (!parts.ok()) return parts.error();
      fs::path out;
      for (const auto& part : *parts) out /= to_path(part);
      return json(tidy(out));
    });
    add("normalize", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      return json(tidy(to_path(*p)));
    });
    add("resolve", [](const json& a) -> Result<json> {
      Result<std::vector<std::string>> parts = texts(a, "paths");
      if (!parts.ok()) return parts.error();
      std::error_code ec;
      fs::path out = fs::current_path(ec);
      if (ec) return Error::plain("the current folder is unknown: " + ec.message());
      for (const auto& part : *parts) out /= to_path(part);
      return json(tidy(out));
    });
    add("resolve_directory", [this](const json& a) -> Result<json> {
      Result<std::string> dir = text(a, "directory");
      if (!dir.ok()) return dir.error();
      Result<std::string> base = folder(*dir);
      if (!base.ok()) return base.error();
      Result<std::string> sub = text(a, "path");
      fs::path out = to_path(*base);
      if (sub.ok() && !sub->empty()) out /= to_path(*sub);
      return json(tidy(out));
    });
  }

 private:
  Result<std::string> folder(const std::string& name) const {
    static const std::map<std::string, std::string> kAppFolders = {{"AppConfig", "$APPCONFIG"},
                                                                   {"AppData", "$APPDATA"},
                                                                   {"AppLocalData", "$APPLOCALDATA"},
                                                                   {"AppCache", "$APPCACHE"},
                                                                   {"AppLog", "$APPLOG"}};
    if (auto it = kAppFolders.find(name); it != kAppFolders.end())
      return host().resolve_path_variable(it->second);
    if (name == "Home") return std::string(g_get_home_dir());
    if (name == "Temp") return std::string(g_get_tmp_dir());
    if (name == "Cache") return std::string(g_get_user_cache_dir());
    if (name == "Config") return std::string(g_get_user_config_dir());
    if (name == "Data" || name == "LocalData") return std::string(g_get_user_data_dir());
    static const std::map<std::string, GUserDirectory> kSpecial = {
        {"Desktop", G_USER_DIRECTORY_DESKTOP},    {"Document", G_USER_DIRECTORY_DOCUMENTS},
        {"Download", G_USER_DIRECTORY_DOWNLOAD},  {"Audio", G_USER_DIRECTORY_MUSIC},
        {"Picture", G_USER_DIRECTORY_PICTURES},   {"Public", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"Template", G_USER_DIRECTORY_TEMPLATES}, {"Video", G_USER_DIRECTORY_VIDEOS}};
    if (auto it = kSpecial.find(name); it != kSpecial.end()) {
      const gchar* dir = g_get_user_special_dir(it->second);
      if (dir != nullptr) return std::string(dir);
    }
    return Error::plain("unknown path: the folder " + name + " is not known here");
  }
};

// The page's window, for the read-only queries.
class WindowPlugin : public TablePlugin {
 public:
  WindowPlugin() : TablePlugin("window", {"activity_name", "scene_identifier"}) {
    query("title", [](GtkWindow* w) { return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : ""); });
    query("inner_size", [](GtkWindow* w) {
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      int width = 0, height = 0;
      gtk_window_get_size(w, &width, &height);
      return json{{"width", width * scale}, {"height", height * scale}};
    });
    query("outer_size", [](GtkWindow* w) {
      GdkRectangle frame = frame_of(w);
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      return json{{"width", frame.width * scale}, {"height", frame.height * scale}};
    });
    query("inner_position", [](GtkWindow* w) {
      int x = 0, y = 0;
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
    query("is_maximizable", [this](GtkWindow* w) {
      return json(gtk_window_get_resizable(w) != FALSE && (config() == nullptr || config()->maximizable));
    });
    query("is_minimizable",
          [this](GtkWindow*) { return json(config() == nullptr || config()->minimizable); });
    query("scale_factor",
          [](GtkWindow* w) { return json(static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w)))); });
    query("theme", [](GtkWindow*) {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      return json(dark ? "dark" : "light");
    });
    query("current_monitor", [](GtkWindow* w) {
      GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
      GdkMonitor* m =
          g != nullptr ? gdk_display_get_monitor_at_window(gdk_display_get_default(), g) : nullptr;
      return monitor_json(m);
    });
    add("primary_monitor", [](const json&) -> Result<json> {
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
      return json{{"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}};
    });
    add("get_all_windows", [this](const json&) -> Result<json> {
      json out = json::array();
      if (host().main_window_handle() != nullptr) out.push_back("main");
      return out;
    });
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
  void query(const std::string& command, std::function<json(GtkWindow*)> body) {
    add(command, [this, body = std::move(body)](const json& a) -> Result<json> {
      Result<GtkWindow*> w = window(a);
      if (!w.ok()) return w.error();
      return body(*w);
    });
  }

  Result<GtkWindow*> window(const json& args) const {
    auto label = args.find("label");
    if (label != args.end() && label->is_string() && label->get<std::string>() != "main") {
      return Error::plain("window not found: " + label->get<std::string>());
    }
    auto* w = static_cast<GtkWindow*>(host().main_window_handle());
    if (w == nullptr) return Error::plain("window not found: main");
    return w;
  }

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

  static GdkRectangle frame_of(GtkWindow* w) {
    GdkRectangle r{0, 0, 0, 0};
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_frame_extents(g, &r);
    return r;
  }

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

class WebviewPlugin : public TablePlugin {
 public:
  WebviewPlugin() : TablePlugin("webview", {"internal_toggle_devtools"}) {
    add("get_all_webviews", [this](const json&) -> Result<json> {
      json out = json::array();
      if (host().main_window_handle() != nullptr) out.push_back({{"label", "main"}, {"windowLabel", "main"}});
      return out;
    });
    add("webview_position", [this](const json& a) -> Result<json> {
      Result<GtkWidget*> v = view(a);
      if (!v.ok()) return v.error();
      GtkAllocation box;
      gtk_widget_get_allocation(*v, &box);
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
    auto label = args.find("label");
    if (label != args.end() && label->is_string() && label->get<std::string>() != "main") {
      return Error::plain("webview not found: " + label->get<std::string>());
    }
    auto* w = static_cast<GtkWindow*>(host().main_window_handle());
    GtkWidget* child = w != nullptr ? gtk_bin_get_child(GTK_BIN(w)) : nullptr;
    if (child == nullptr) return Error::plain("webview not found: main");
    return child;
  }
};

std::string version_text(const PackageInfo::Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

class AppPlugin : public TablePlugin {
 public:
  AppPlugin() : TablePlugin("app", {"register_listener", "remove_listener"}) {
    add("name", [this](const json&) -> Result<json> { return json(host().context().package_info.name); });
    add("version", [this](const json&) -> Result<json> {
      return json(version_text(host().context().package_info.version));
    });
    add("identifier",
        [this](const json&) -> Result<json> { return json(host().context().config.identifier); });
    add("shell_version", [](const json&) -> Result<json> { return json(TINDRAL_SHELL_VERSION); });
    // A program started from its build folder comes from no package.
    add("bundle_type", [](const json&) -> Result<json> { return json(nullptr); });
    add("supports_multiple_windows", [](const json&) -> Result<json> { return json(true); });
  }
};

class ResourcesPlugin : public TablePlugin {
 public:
  ResourcesPlugin() : TablePlugin("resources") {
    add("close", [](const json& a) -> Result<json> {
      Result<GdkPixbuf*> image = image_of(a);
      if (!image.ok()) return image.error();
      g_object_unref(*image);
      resources().images.erase(a["rid"].get<uint64_t>());
      return json(nullptr);
    });
  }
};

class ImagePlugin : public TablePlugin {
 public:
  ImagePlugin() : TablePlugin("image") {
    add("new", [](const json& a) -> Result<json> {
      Result<std::vector<uint8_t>> rgba = bytes(a, "rgba");
      if (!rgba.ok()) return rgba.error();
      auto w = a.find("width"), h = a.find("height");
      if (w == a.end() || h == a.end() || !w->is_number_integer() || !h->is_number_integer() ||
          w->get<int64_t>() < 0 || h->get<int64_t>() < 0) {
        return Error::plain("missing numbers `width` and `height`");
      }
      const uint64_t width = w->get<uint64_t>(), height = h->get<uint64_t>();
      if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
          rgba->size() != width * height * 4) {
        return Error::plain("the RGBA data does not fit the width and height");
      }
      GBytes* data = g_bytes_new(rgba->data(), rgba->size());
      GdkPixbuf* pixbuf =
          gdk_pixbuf_new_from_bytes(data, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                    static_cast<int>(height), static_cast<int>(width * 4));
      g_bytes_unref(data);
      return keep_image(pixbuf);
    });
    add("from_bytes", [](const json& a) -> Result<json> {
      Result<std::vector<uint8_t>> data = bytes(a, "bytes");
      if (!data.ok()) return data.error();
      return decode(*data);
    });
    add("from_path", [this](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      // Reading through an image is still reading a file: the page reaches
      // no more of the file system this way than through the fs plugin.
      const auto& scopes = host().context().access_rules.plugin_scopes;
      auto scope = scopes.find("fs");
      Result<std::string> path =
          check_path_scope(scope == scopes.end() ? Scope{} : scope->second, *p,
                           [this](const std::string& v) { return host().resolve_path_variable(v); });
      if (!path.ok()) return path.error();
      GError* error = nullptr;
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path->c_str(), &error);
      if (pixbuf == nullptr) return gerror("cannot read the image", error);
      return keep_image(pixbuf);
    });
    add("rgba", [](const json& a) -> Result<json> {
      Result<GdkPixbuf*> image = image_of(a);
      if (!image.ok()) return image.error();
      const int width = gdk_pixbuf_get_width(*image), height = gdk_pixbuf_get_height(*image);
      const int stride = gdk_pixbuf_get_rowstride(*image);
      const guint8* pixels = gdk_pixbuf_read_pixels(*image);
      json out = json::array();
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) out.push_back(pixels[y * stride + x]);
      }
      return out;
    });
    add("size", [](const json& a) -> Result<json> {
      Result<GdkPixbuf*> image = image_of(a);
      if (!image.ok()) return image.error();
      return json{{"width", gdk_pixbuf_get_width(*image)}, {"height", gdk_pixbuf_get_height(*image)}};
    });
  }

 private:
  static Error gerror(const std::string& what, GError* error) {
    std::string text = what + ": " + (error != nullptr ? error->message : "unknown error");
    if (error != nullptr) g_error_free(error);
    return Error::plain(text);
  }

  static Result<json> decode(const std::vector<uint8_t>& data) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    if (!gdk_pixbuf_loader_write(loader, data.data(), data.size(), &error) ||
        !gdk_pixbuf_loader_close(loader, &error)) {
      g_object_unref(loader);
      return gerror("cannot decode the image", error);
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf == nullptr) {
      g_object_unref(loader);
      return Error::plain("cannot decode the image");
    }
    g_object_ref(pixbuf);
    g_object_unref(loader);
    return keep_image(pixbuf);
  }
};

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

// The page's events travel over the bridge's callbacks, which this shell's
// bridge does not carry.
const std::set<std::string> kEventCommands = {"emit", "emit_to", "listen", "unlisten"};

// The channel transport: the bridge fetches channel data with this command.
// No command of this shell answers through a channel, so there is never
// data waiting.
class ChannelPlugin : public TablePlugin {
 public:
  ChannelPlugin() : TablePlugin(std::string(plugin_name_of(kChannelFetchCommand))) {
    add(std::string(kChannelFetchCommand.substr(kChannelFetchCommand.find('|') + 1)),
        [](const json&) -> Result<json> { return Error::plain("no data is waiting on this channel"); });
  }
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> make_builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
  out.push_back(std::make_unique<PathPlugin>());
  out.push_back(std::make_unique<TablePlugin>("event", kEventCommands));
  out.push_back(std::make_unique<WindowPlugin>());
  out.push_back(std::make_unique<WebviewPlugin>());
  out.push_back(std::make_unique<AppPlugin>());
  out.push_back(std::make_unique<ResourcesPlugin>());
  out.push_back(std::make_unique<ImagePlugin>());
  out.push_back(std::make_unique<TablePlugin>("menu", kMenuCommands));
  out.push_back(std::make_unique<ChannelPlugin>());
  return out;
}

}  // namespace tindral::shell
