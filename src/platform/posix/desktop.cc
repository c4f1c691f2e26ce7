#include "platform/desktop.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "platform/os_error.h"
#include "platform/posix/c_path.h"

namespace tindral::platform {
namespace {

// Owns one GLib object reference or allocation.
template <typename T, void (*Free)(T*)>
class GOwned {
 public:
  explicit GOwned(T* p = nullptr) : p_(p) {}
  GOwned(const GOwned&) = delete;
  GOwned& operator=(const GOwned&) = delete;
  ~GOwned() {
    if (p_ != nullptr) Free(p_);
  }
  T* get() const { return p_; }
  T** out() { return &p_; }

 private:
  T* p_;
};

void unref_object(GObject* object) { g_object_unref(object); }
void free_chars(char* text) { g_free(text); }

// The URI of `path`, made absolute against the current folder as GIO does.
std::string file_uri(const std::string& path) {
  GOwned<GObject, unref_object> file(G_OBJECT(g_file_new_for_path(path.c_str())));
  GOwned<char, free_chars> uri(g_file_get_uri(G_FILE(file.get())));
  return uri.get();
}

class GioDesktop final : public Desktop {
 public:
  Result<void> open_document(std::string_view path) override {
    Result<std::string> c = internal::c_path(path);
    if (!c) return c.error();
    // GIO would report a missing file in its own words; the OS's error keeps
    // the text and code that every other file operation gives.
    struct stat st;
    if (stat(c->c_str(), &st) != 0) return last_os_error();
    GOwned<GError, g_error_free> error;
    // The default handler is started directly with the URI as its argument,
    // never through a shell.
    if (!g_app_info_launch_default_for_uri(file_uri(*c).c_str(), nullptr, error.out())) {
      return Error::plain(error.get() != nullptr ? error.get()->message
                                                 : "no application could open the file");
    }
    return {};
  }

  Result<void> reveal_in_file_manager(std::string_view path) override {
    Result<std::string> c = internal::c_path(path);
    if (!c) return c.error();
    GOwned<GError, g_error_free> error;
    GOwned<GObject, unref_object> bus(G_OBJECT(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out())));
    if (bus.get() == nullptr) {
      return Error::plain(std::string("no session bus to reach the file manager: ") +
                          (error.get() != nullptr ? error.get()->message : "unknown error"));
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", file_uri(*c).c_str());
    GVariant* reply = g_dbus_connection_call_sync(
        G_DBUS_CONNECTION(bus.get()), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""),
        /*reply_type=*/nullptr, G_DBUS_CALL_FLAGS_NONE, /*timeout_msec=*/-1, /*cancellable=*/nullptr,
        error.out());
    if (reply == nullptr) {
      return Error::plain(std::string("no file manager answered on the session bus: ") +
                          (error.get() != nullptr ? error.get()->message : "unknown error"));
    }
    g_variant_unref(reply);
    return {};
  }
};

}  // namespace

Desktop& os_desktop() {
  static GioDesktop desktop;
  return desktop;
}

}  // namespace tindral::platform
