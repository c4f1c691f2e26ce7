#ifndef TINDRAL_PLATFORM_WIN32_ICON_GROUP_H_
#define TINDRAL_PLATFORM_WIN32_ICON_GROUP_H_

#include <cstdint>
#include <optional>

#include "platform/icon.h"

namespace tindral::platform::internal {

// The executable's own icon group, as its resources name it.
inline constexpr uint16_t kDefaultIconGroup = 32512;

// The icon size the system reports (SM_CXICON, SM_CYICON), as reported: a
// value below 1 means the system gives none.
struct IconMetrics {
  int width = 0;
  int height = 0;
};

IconMetrics system_icon_metrics();

// What load_default_window_icon does, with its two inputs open to tests:
// icon group `group_id` of the executable's own resources, loaded at the size
// `metrics` gives (each value below 1 becomes 32). Nothing, and no message,
// when the group is missing or its pixels cannot be read.
std::optional<WindowIcon> load_icon_group(uint16_t group_id, IconMetrics metrics);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_WIN32_ICON_GROUP_H_
