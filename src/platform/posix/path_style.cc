/*
 * Names POSIX as this build's native path style.
 */
#include "platform/path_style.h"

namespace tindral::platform {

const PathStyle kNativePathStyle = PathStyle::kPosix;

}  // namespace tindral::platform
