#include "shell/gtk/gtk_event_loop.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fatal.h"
#include "platform/system.h"
#include "shell/application_context.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/reply_pieces.h"

namespace tindral::shell::gtk {
namespace {

// The name of the bridge's message channel (window.webkit.messageHandlers.*).
constexpr const char* kChannel = "tindral";

// The script world that holds the channel and the key. WebKitGTK gives the
// channel's handler no word on which frame posted, so the channel exists only
// in this world: the page's own scripts run in the default world and cannot
// enter it, and in the shipped program the bridge is its only script,
// injected into the top frame alone, so neither a sub-frame nor a page script
// can post.
constexpr const char* kBridgeWorld = "tindral-bridge";

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void post_to_loop(std::function<void()> work, int priority = G_PRIORITY_DEFAULT) {
  // Queued on the default context even when the caller is the main thread,
  // so a reply never re-enters the code that produced it.
  g_idle_add_full(priority, &run_posted, new std::function<void()>(std::move(work)), &delete_posted);
}

// Making a piece of a long reply copies up to a megabyte, and the bridge
// keeps a few asked for while the reply comes in. Made at the default
// priority, one after the other, they would keep GTK from drawing any frame
// (its priority is lower) until the last was made, the page's first rows
// among them; so a piece is made only when no frame waits to be drawn.
constexpr int kPiecePriority = GDK_PRIORITY_REDRAW + 10;

// One window with its web view.
struct WebWindow {
  WindowParams params;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Shared with the replies still being made, which may outlive the window.
  std::shared_ptr<PendingReplies> replies;
};

class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop(GtkShellOptions options, std::string identifier)
      : options_(std::move(options)), identifier_(std::move(identifier)) {}

  int run(std::function<void()> on_ready) override {
    on_ready_ = std::move(on_ready);
    post_to_loop([this] { on_ready_(); });
    gtk_main();
    return exit_code_;
  }

  void quit(int code) override {
    post_to_loop([this, code] {
      exit_code_ = code;
      gtk_main_quit();
    });
  }

  void post(std::function<void()> work) override { post_to_loop(std::move(work)); }

  Result<void> create_window(WindowParams params) override;

  void* main_window_handle() const override {
    for (const auto& w : windows_) {
      if (w->params.config->label == "main") return w->window;
    }
    return nullptr;
  }

  Result<std::string> app_folder(UserFolder kind, std::string_view identifier) const override {
    const std::string id(identifier);
    gchar* path = nullptr;
    switch (kind) {
      case UserFolder::kConfig:
        path = g_build_filename(g_get_user_config_dir(), id.c_str(), nullptr);
        break;
      case UserFolder::kData:
      case UserFolder::kLocalData:
        path = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
        break;
      case UserFolder::kCache:
        path = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
        break;
      case UserFolder::kLog:
        path = g_build_filename(g_get_user_data_dir(), id.c_str(), "logs", nullptr);
        break;
    }
    std::string out = path;
    g_free(path);
    return out;
  }

  void restart() override {
    post_to_loop([this] {
      gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
      gchar* cmdline = nullptr;
      gsize length = 0;
      std::vector<std::string> args;
      if (g_file_get_contents("/proc/self/cmdline", &cmdline, &length, nullptr)) {
        for (gsize start = 0; start < length;) {
          std::string arg(cmdline + start);
          start += arg.size() + 1;
          args.push_back(std::move(arg));
        }
      }
      g_free(cmdline);
      if (exe != nullptr && !args.empty()) {
        args[0] = exe;
        std::vector<gchar*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
      }
      g_free(exe);
      exit_code_ = 0;
      gtk_main_quit();
    });
  }

 private:
  Result<WebKitWebContext*> web_context(const AssetSet* assets);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static void on_destroyed(GtkWidget* widget, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data);

  GtkShellOptions options_;
  std::string identifier_;
  std::function<void()> on_ready_;
  int exit_code_ = 0;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::unique_ptr<WebWindow>> windows_;
};

Result<WebKitWebContext*> GtkEventLoop::web_context(const AssetSet* assets) {
  if (context_ != nullptr) return context_;
  // The web view's data and caches go below the application's own
  // local-data folder, where the file-system plugin's rule for the web
  // view's data points, not to the folders named after the executable that
  // WebKit would pick.
  Result<std::string> local_data = app_folder(UserFolder::kLocalData, identifier_);
  if (!local_data.ok()) return Error::plain("no folder for the web view's data: " + local_data.error().text);
  gchar* folder = g_build_filename(local_data->c_str(), std::string(kWebViewDataFolder).c_str(), nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", folder, "base-cache-directory", folder, nullptr);
  g_free(folder);
  if (!options_.network_proxy.empty()) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(options_.network_proxy.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_asset_scheme(context_, assets);
  if (options_.allow_automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkEventLoop::on_automation_started), this);
  }
  return context_;
}

void GtkEventLoop::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tindral");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkEventLoop::on_create_web_view), data);
}

WebKitWebView* GtkEventLoop::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<GtkEventLoop*>(data);
  return self->windows_.empty() ? nullptr : self->windows_.front()->view;
}

gboolean GtkEventLoop::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
  auto* w = static_cast<WebWindow*>(data);
  JSCContext* js = jsc_value_get_context(value);
  if (!jsc_value_is_string(value)) {
    JSCValue* answer = reply_to_js_value(js, Reply::failure("Call refused: malformed message"), *w->replies);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string message = text != nullptr ? text : "";
  g_free(text);
  if (message.starts_with(kPieceRequest)) {
    g_object_ref(js);
    webkit_script_message_reply_ref(reply);
    post_to_loop(
        [js, reply, replies = w->replies, request = message.substr(kPieceRequest.size())] {
          JSCValue* piece = piece_to_js_value(js, request, *replies);
          if (piece == nullptr) {
            webkit_script_message_reply_return_error_message(reply, kNoSuchPiece);
          } else {
            webkit_script_message_reply_return_value(reply, piece);
            g_object_unref(piece);
          }
          webkit_script_message_reply_unref(reply);
          g_object_unref(js);
        },
        kPiecePriority);
    return TRUE;
  }
  g_object_ref(js);
  webkit_script_message_reply_ref(reply);
  auto complete = [js, reply, replies = w->replies](Reply r) {
    // The bridge resolves or rejects the page's promise from the tagged text.
    JSCValue* answer = reply_to_js_value(js, std::move(r), *replies);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  const gchar* uri = webkit_web_view_get_uri(w->view);
  w->params.on_message(message, uri != nullptr ? uri : "", complete);
  return TRUE;
}

void GtkEventLoop::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The replies held for the page that was shown will never be asked for.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebWindow*>(data)->replies->clear();
}

void GtkEventLoop::on_destroyed(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkEventLoop*>(data);
  std::erase_if(self->windows_,
                [widget](const std::unique_ptr<WebWindow>& w) { return w->window == widget; });
  // With no window left the loop ends, and the process with code 0.
  if (self->windows_.empty()) self->quit(0);
}

Result<void> GtkEventLoop::create_window(WindowParams params) {
  auto w = std::make_unique<WebWindow>();
  w->params = std::move(params);
  w->replies = std::make_shared<PendingReplies>(options_.reply_piece_bytes);
  const WindowConfig& config = *w->params.config;

  Result<WebKitWebContext*> web = web_context(w->params.assets);
  if (!web.ok()) return web.error();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string own_pages = std::string(kAppOrigin) + "/*";
  const gchar* allow_list[] = {own_pages.c_str(), nullptr};
  auto add_script = [content](const std::string& source, const char* world, const gchar* const* allow) {
    WebKitUserScript* script =
        world == nullptr ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr)
                         : webkit_user_script_new_for_world(
                               source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  add_script(w->params.bridge_script, kBridgeWorld, allow_list);
  for (const std::string& source : w->params.scripts) add_script(source, nullptr, allow_list);
  for (const std::string& source : options_.bridge_world_scripts_for_testing) {
    add_script(source, kBridgeWorld, nullptr);
  }
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannel,
                                                                              kBridgeWorld)) {
    g_object_unref(content);
    return Error::plain("the message channel could not be registered");
  }
  const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(&GtkEventLoop::on_message), w.get());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", *web, "user-content-manager",
                                            content, "is-controlled-by-automation",
                                            options_.allow_automation ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  w->view = view;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return Error::plain("GTK could not create a window");
  w->window = window;
  GtkWindow* gw = GTK_WINDOW(window);
  gtk_window_set_title(gw, config.title.c_str());
  gtk_window_set_default_size(gw, static_cast<gint>(std::lround(config.width)),
                              static_cast<gint>(std::lround(config.height)));
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = static_cast<gint>(std::lround(config.min_width.value_or(0)));
    geometry.min_height = static_cast<gint>(std::lround(config.min_height.value_or(0)));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = static_cast<gint>(std::lround(config.max_width.value_or(G_MAXINT)));
    geometry.max_height = static_cast<gint>(std::lround(config.max_height.value_or(G_MAXINT)));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) gtk_window_set_geometry_hints(gw, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  if (config.x && config.y) {
    gtk_window_move(gw, static_cast<gint>(std::lround(*config.x)), static_cast<gint>(std::lround(*config.y)));
  } else if (config.center) {
    gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_decorated(gw, config.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(gw, config.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(gw, config.closable ? TRUE : FALSE);
  gtk_window_set_keep_above(gw, config.always_on_top ? TRUE : FALSE);
  gtk_window_set_keep_below(gw, config.always_on_bottom ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(gw, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(gw, config.focusable ? TRUE : FALSE);
  gtk_window_set_focus_on_map(gw, config.focus ? TRUE : FALSE);
  if (config.visible_on_all_workspaces) gtk_window_stick(gw);

  if (config.transparent) {
    // The window needs a visual with alpha for the page's transparent areas
    // to show what lies behind; without a compositor it stays opaque.
    GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
    if (visual != nullptr) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  if (w->params.icon != nullptr && !w->params.icon->rgba.empty()) {
    const platform::WindowIcon& icon = *w->params.icon;
    GBytes* pixels = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
    gtk_window_set_icon(gw, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The page's window.close() (and WebKitWebDriver's "close window") closes
  // the window itself.
  g_signal_connect_swapped(view, "close", G_CALLBACK(&gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(&GtkEventLoop::on_destroyed), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&GtkEventLoop::on_load_changed), w.get());

  webkit_web_view_load_uri(view, w->params.url.c_str());
  if (config.visible) {
    gtk_widget_show_all(window);
    if (config.maximized) gtk_window_maximize(gw);
    if (config.fullscreen) gtk_window_fullscreen(gw);
    if (config.focus) gtk_window_present(gw);
  }
  windows_.push_back(std::move(w));
  return {};
}

}  // namespace

Result<std::unique_ptr<EventLoop>> make_gtk_event_loop(const GtkShellOptions& options,
                                                       std::string_view identifier) {
  // GTK's loop and widgets belong to the thread that created them; a loop
  // made elsewhere would be unusable, so this is a broken invariant.
  if (!platform::is_main_thread()) platform::fatal("the event loop must be created on the main thread");
  if (!gtk_init_check(nullptr, nullptr)) return Error::plain("GTK could not be initialised: no display");
  return std::unique_ptr<EventLoop>(new GtkEventLoop(options, std::string(identifier)));
}

}  // namespace tindral::shell::gtk
