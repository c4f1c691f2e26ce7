/*
 * Fixes the native path style of this build to Windows rules.
 */
#include "platform/path_style.h"

namespace tindral::platform {

const PathStyle kNativePathStyle = PathStyle::kWindows;

}  // namespace tindral::platform
