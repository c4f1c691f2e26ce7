#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/icon.h"
#include "platform/win32/icon_group.h"

namespace tindral::platform {
namespace internal {
namespace {

// The side Windows itself falls back to when a metric gives none.
constexpr int kFallbackSide = 32;

// The icon and the two bitmaps GetIconInfo copies out of it. All three are
// released when this goes, on every path out of the load.
class LoadedIcon {
 public:
  explicit LoadedIcon(HICON icon) : icon_(icon) {}
  LoadedIcon(const LoadedIcon&) = delete;
  LoadedIcon& operator=(const LoadedIcon&) = delete;
  ~LoadedIcon() {
    if (info_.hbmColor != nullptr) DeleteObject(info_.hbmColor);
    if (info_.hbmMask != nullptr) DeleteObject(info_.hbmMask);
    DestroyIcon(icon_);
  }

  bool read_bitmaps() { return GetIconInfo(icon_, &info_) != 0; }
  HBITMAP colour() const { return info_.hbmColor; }
  HBITMAP mask() const { return info_.hbmMask; }

 private:
  HICON icon_;
  ICONINFO info_{};
};

// The screen's device context, which GetDIBits needs for the conversion.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  ~ScreenDc() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// `bitmap` as width x height pixels of four bytes (blue, green, red, alpha),
// rows top-down; nothing when the buffer cannot be sized or fewer rows come
// out than asked for.
std::optional<std::vector<uint8_t>> read_pixels(HBITMAP bitmap, int width, int height) {
  const auto pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > std::numeric_limits<size_t>::max() / 4) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(pixels) * 4);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  const ScreenDc dc;
  if (dc.get() == nullptr) return std::nullopt;
  const int rows =
      GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), bytes.data(), &info, DIB_RGB_COLORS);
  if (rows < height) return std::nullopt;
  return bytes;
}

}  // namespace

IconMetrics system_icon_metrics() { return {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}; }

std::optional<WindowIcon> load_icon_group(uint16_t group_id, IconMetrics metrics) {
  const int width = metrics.width < 1 ? kFallbackSide : metrics.width;
  const int height = metrics.height < 1 ? kFallbackSide : metrics.height;

  HMODULE module = GetModuleHandleW(nullptr);
  if (module == nullptr) return std::nullopt;

  HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(group_id), IMAGE_ICON, width, height, LR_DEFAULTCOLOR);
  if (image == nullptr) return std::nullopt;
  LoadedIcon icon(static_cast<HICON>(image));

  // A monochrome icon keeps both halves in its mask and has no colour bitmap.
  if (!icon.read_bitmaps() || icon.colour() == nullptr) return std::nullopt;

  std::optional<std::vector<uint8_t>> bgra = read_pixels(icon.colour(), width, height);
  if (!bgra) return std::nullopt;
  std::vector<uint8_t>& px = *bgra;

  // An icon without any alpha keeps its transparency in the mask alone: a
  // mask pixel of 0 shows the colour, any other leaves the screen visible.
  bool has_alpha = false;
  for (size_t i = 3; i < px.size(); i += 4) {
    if (px[i] != 0) {
      has_alpha = true;
      break;
    }
  }
  if (!has_alpha) {
    if (icon.mask() == nullptr) return std::nullopt;
    const std::optional<std::vector<uint8_t>> mask = read_pixels(icon.mask(), width, height);
    if (!mask) return std::nullopt;
    const size_t count = std::min(px.size(), mask->size()) / 4;
    for (size_t i = 0; i < count; ++i) {
      px[i * 4 + 3] = (*mask)[i * 4] == 0 ? 255 : 0;
    }
  }

  for (size_t i = 0; i + 3 < px.size(); i += 4) std::swap(px[i], px[i + 2]);

  return WindowIcon{std::move(px), static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

}  // namespace internal

std::optional<WindowIcon> load_default_window_icon() {
  return internal::load_icon_group(internal::kDefaultIconGroup, internal::system_icon_metrics());
}

}  // namespace tindral::platform
