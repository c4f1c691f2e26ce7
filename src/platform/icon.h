#ifndef TINDRAL_PLATFORM_ICON_H_
#define TINDRAL_PLATFORM_ICON_H_

#include <cstdint>
#include <optional>
#include <vector>

namespace tindral::platform {

// An image of RGBA pixels (one byte each, rows top-down).
struct WindowIcon {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The default window icon made from the executable's own icon, at the size
// the system uses for icons; nothing (and no message) when it cannot be made.
std::optional<WindowIcon> load_default_window_icon();

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_ICON_H_
