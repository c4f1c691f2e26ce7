#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/icon.h"
#include "platform/posix/embedded_icon.h"

namespace tindral::platform {
namespace internal {
namespace {

// The embedded image's own side, and the size used where the display states none.
constexpr int kFallbackSide = 32;

// Owns one GObject reference.
template <typename T>
class Ref {
 public:
  explicit Ref(T* object) : object_(object) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (object_ != nullptr) g_object_unref(object_);
  }
  T* get() const { return object_; }

 private:
  T* object_;
};

std::optional<Ref<GdkPixbuf>> decode_png(std::span<const uint8_t> png) {
  Ref<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (loader.get() == nullptr) return std::nullopt;
  // The loader is closed on every path: an unclosed one warns when released.
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
  if (!written || !closed) return std::nullopt;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (pixbuf == nullptr) return std::nullopt;
  // The loader holds the image; this reference outlives it.
  return std::optional<Ref<GdkPixbuf>>(std::in_place, GDK_PIXBUF(g_object_ref(pixbuf)));
}

}  // namespace

IconMetrics display_icon_metrics() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  IconMetrics metrics;
  XIconSize* sizes = nullptr;
  int count = 0;
  if (XGetIconSizes(display, DefaultRootWindow(display), &sizes, &count) != 0 && sizes != nullptr) {
    // The first range is the window manager's preferred one; its largest
    // size is the one it shows best.
    if (count > 0) metrics = {sizes[0].max_width, sizes[0].max_height};
    XFree(sizes);
  }
  XCloseDisplay(display);
  return metrics;
}

std::optional<WindowIcon> decode_embedded_icon(IconMetrics metrics) {
  const int width = metrics.width < 1 ? kFallbackSide : metrics.width;
  const int height = metrics.height < 1 ? kFallbackSide : metrics.height;

  std::optional<Ref<GdkPixbuf>> decoded = decode_png(embedded_icon_png());
  if (!decoded) return std::nullopt;
  // Every step below yields a new image (or a new reference) of its own.
  Ref<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(decoded->get(), FALSE, 0, 0, 0));
  if (rgba.get() == nullptr) return std::nullopt;
  const bool own_size =
      gdk_pixbuf_get_width(rgba.get()) == width && gdk_pixbuf_get_height(rgba.get()) == height;
  Ref<GdkPixbuf> sized(own_size ? GDK_PIXBUF(g_object_ref(rgba.get()))
                                : gdk_pixbuf_scale_simple(rgba.get(), width, height, GDK_INTERP_BILINEAR));
  if (sized.get() == nullptr || gdk_pixbuf_get_n_channels(sized.get()) != 4 ||
      gdk_pixbuf_get_bits_per_sample(sized.get()) != 8) {
    return std::nullopt;
  }

  // Rows may be padded in the image; the icon's rows are packed.
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  const size_t stride = static_cast<size_t>(gdk_pixbuf_get_rowstride(sized.get()));
  const uint8_t* pixels = gdk_pixbuf_read_pixels(sized.get());
  std::vector<uint8_t> out(row_bytes * static_cast<size_t>(height));
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    std::memcpy(out.data() + y * row_bytes, pixels + y * stride, row_bytes);
  }
  return WindowIcon{std::move(out), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

}  // namespace internal

std::optional<WindowIcon> load_default_window_icon() {
  return internal::decode_embedded_icon(internal::display_icon_metrics());
}

}  // namespace tindral::platform
