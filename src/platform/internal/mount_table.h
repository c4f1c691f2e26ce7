#ifndef TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_
#define TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/function_ref.h"

namespace tindral::platform::internal {

// The Linux drive roots from the text of /proc/self/mounts: "/" first, then
// the mount point of every file system that a block device backs, in table
// order, each root once. Escaped characters (\040 for a blank) are decoded.
//
// A mount is backed by a block device when its source names a device node
// below "/dev/" and `is_block_device` says that node is one. FUSE file systems
// ("fuse", "fuse.sshfs", ...) and network file systems are never drives, and
// `is_block_device` is never asked about them, nor about a source outside
// "/dev/": answering must not touch a file system that can hang. fuseblk is
// kept: its daemon serves a local block device, such as an NTFS disk.
// Pure apart from `is_block_device`, so both builds test it.
std::vector<std::string> drive_roots_from_mount_table(
    std::string_view mounts, FunctionRef<bool(const std::string& source)> is_block_device);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_INTERNAL_MOUNT_TABLE_H_
