#ifndef TINDRAL_PLATFORM_POSIX_EMBEDDED_ICON_H_
#define TINDRAL_PLATFORM_POSIX_EMBEDDED_ICON_H_

#include <cstdint>
#include <optional>
#include <span>

#include "platform/icon.h"

namespace tindral::platform::internal {

// The bytes of icons/32x32.png, embedded when the program is built.
std::span<const uint8_t> embedded_icon_png();

// The icon size the display asks for (the window manager's WM_ICON_SIZE on
// X11): 0 by 0 when there is no display or it states none.
struct IconMetrics {
  int width = 0;
  int height = 0;
};

IconMetrics display_icon_metrics();

// What load_default_window_icon does, with its input open to tests: the
// embedded image at the size `metrics` gives (each value below 1 becomes 32),
// scaled when that is not its own size. Nothing, and no message, when it
// cannot be decoded.
std::optional<WindowIcon> decode_embedded_icon(IconMetrics metrics);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_POSIX_EMBEDDED_ICON_H_
