#ifndef TINDRAL_PLATFORM_DRIVES_H_
#define TINDRAL_PLATFORM_DRIVES_H_

#include <string>
#include <vector>

namespace tindral::platform {

// The roots a drive list considers, in order, before any probe. Windows:
// "C:\" to "Z:\". Linux: "/" first, then the mount points of file systems
// backed by a block device, from the mount table, in table order; never a
// FUSE or network mount, so probing the roots cannot hang on a dead server.
std::vector<std::string> drive_root_candidates();

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_DRIVES_H_
