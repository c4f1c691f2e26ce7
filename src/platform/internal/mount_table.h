#ifndef TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_
#define TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tindral::platform::internal {

// The Linux drive roots from the text of /proc/self/mounts and of
// /proc/filesystems: "/" first, then the mount point of every file system that
// needs a block device (not marked "nodev"), in table order, each root once.
// Escaped characters (\040 for a blank) are decoded. When `filesystems` is
// empty, a device field naming a device node ("/dev/...") takes its place.
// Pure, so both builds test it.
std::vector<std::string> drive_roots_from_mount_table(std::string_view mounts, std::string_view filesystems);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_
