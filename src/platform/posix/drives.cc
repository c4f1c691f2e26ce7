#include "platform/drives.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/internal/mount_table.h"

namespace tindral::platform {
namespace {

// The whole of a /proc file; empty when it cannot be read.
std::string read_proc_file(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The source names a block device node. Only ever asked about paths below
// /dev, which the kernel serves itself, so the stat cannot hang.
bool is_block_device_node(const std::string& source) {
  struct stat status;
  return ::stat(source.c_str(), &status) == 0 && S_ISBLK(status.st_mode);
}

}  // namespace

std::vector<std::string> drive_root_candidates() {
  return internal::drive_roots_from_mount_table(
      read_proc_file("/proc/self/mounts"),
      [](const std::string& source) { return is_block_device_node(source); });
}

}  // namespace tindral::platform
