#include "platform/drives.h"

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

}  // namespace

std::vector<std::string> drive_root_candidates() {
  return internal::drive_roots_from_mount_table(read_proc_file("/proc/self/mounts"),
                                                read_proc_file("/proc/filesystems"));
}

}  // namespace tindral::platform
