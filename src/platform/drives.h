#ifndef TINDRAL_PLATFORM_DRIVES_H_
#define TINDRAL_PLATFORM_DRIVES_H_

#include <string>
#include <vector>

namespace tindral::platform {

// The roots a drive list considers, in order, before any probe. Windows:
// "C:\" to "Z:\". Linux: "/" first, then the mount points of block-device file
// systems from the mount table, in table order.
std::vector<std::string> drive_root_candidates();

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_DRIVES_H_
