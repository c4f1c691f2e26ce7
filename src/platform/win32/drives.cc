#include "platform/drives.h"

namespace tindral::platform {

std::vector<std::string> drive_root_candidates() {
  // A and B are floppy letters by tradition and never probed.
  std::vector<std::string> roots;
  for (char letter = 'C'; letter <= 'Z'; ++letter) roots.push_back(std::string{letter, ':', '\\'});
  return roots;
}

}  // namespace tindral::platform
