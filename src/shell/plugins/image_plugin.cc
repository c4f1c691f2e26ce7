// The shell's "image" plugin: images made from pixels, encoded bytes or a
// file in the fs scope, kept in the resource table.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/opened_entry.h"
#include "shell/access_rules.h"
#include "shell/application_context.h"
#include "shell/plugins/image_resources.h"
#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

// Each command that makes an image hands the pixbuf to keep_image and answers with the new
// resource id; "rgba" and "size" find the image again by that id through image_of.
class ImagePlugin : public TablePlugin {
 public:
  ImagePlugin() : TablePlugin("image") {
    // The byte list holds four bytes per pixel, row after row with no padding: a 2 by 3 image
    // needs exactly 24 bytes.
    add("new", [](const json& a) -> Result<json> {
      Result<std::vector<uint8_t>> rgba = bytes(a, "rgba");
      if (!rgba.ok()) return rgba.error();
      auto w = a.find("width"), h = a.find("height");
      // Negative numbers are refused while they are still read as signed, before the get<uint64_t>
      // below could turn them into huge values.
      if (w == a.end() || h == a.end() || !w->is_number_integer() || !h->is_number_integer() ||
          w->get<int64_t>() < 0 || h->get<int64_t>() < 0) {
        return Error::plain("missing numbers `width` and `height`");
      }
      const uint64_t width = w->get<uint64_t>(), height = h->get<uint64_t>();
      // The 16384 limit keeps width * 4 (at most 65536) within an int for the stride cast, and
      // keeps width * height * 4 far from overflowing.
      if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
          rgba->size() != width * height * 4) {
        return Error::plain("the RGBA data does not fit the width and height");
      }
      // The pixbuf takes its own reference to the bytes, so unreferencing `data` afterwards leaves
      // the pixels alive for as long as the pixbuf lives.
      GBytes* data = g_bytes_new(rgba->data(), rgba->size());
      GdkPixbuf* pixbuf =
          gdk_pixbuf_new_from_bytes(data, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                    static_cast<int>(height), static_cast<int>(width * 4));
      g_bytes_unref(data);
      // keep_image takes over the pixbuf's reference and answers with its id.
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
      // Like the fs plugin, it checks what it opened, not only the name.
      const auto& scopes = host().context().access_rules.plugin_scopes;
      auto found = scopes.find("fs");
      const Scope scope = found == scopes.end() ? Scope{} : found->second;
      const auto resolve = [this](const std::string& v) { return host().resolve_path_variable(v); };
      // This first check works on the text the page sent, before anything is opened.
      Result<std::string> path = check_path_scope(scope, *p, resolve);
      if (!path.ok()) return path.error();
      Result<platform::OpenedEntry> file = platform::open_entry_for_reading(*path);
      if (!file.ok()) return Error::plain("cannot read the image: " + file.error().text);
      // The second check runs on the path the opened entry resolves to, so a name that passes
      // inside the scope but leads outside it is refused even though it was opened.
      if (!check_path_scope(scope, file->resolved_path(), resolve).ok()) {
        return Error::plain("forbidden path: " + *p);
      }
      std::vector<uint8_t> data;
      // The file is read in 64 KiB pieces until read reports zero bytes, so files of any length
      // are gathered in full before decoding.
      uint8_t chunk[64 * 1024];
      for (;;) {
        Result<size_t> n = file->read(reinterpret_cast<char*>(chunk), sizeof chunk);
        if (!n.ok()) return Error::plain("cannot read the image: " + n.error().text);
        if (*n == 0) break;
        data.insert(data.end(), chunk, chunk + *n);
      }
      return decode(data);
    });
    // Every kept image is 8-bit RGBA, so each row has width * 4 bytes. The row stride can be
    // larger than that, so row y starts at y * stride and any padding after each row is skipped: a
    // 3-pixel-wide image gives 12 values per row.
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
  // Frees `error` once its message is copied, so callers must not use it afterwards; a null error
  // gives "unknown error".
  static Error gerror(const std::string& what, GError* error) {
    std::string text = what + ": " + (error != nullptr ? error->message : "unknown error");
    if (error != nullptr) g_error_free(error);
    return Error::plain(text);
  }

  // The loader works out the format from the bytes themselves. The pixbuf it returns belongs to
  // the loader, so an extra reference is taken before the loader is released, and keep_image then
  // takes over that reference.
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

}  // namespace

std::unique_ptr<Plugin> make_image_plugin() { return std::make_unique<ImagePlugin>(); }

}  // namespace tindral::shell::builtin
