#ifndef TINDRAL_IPC_DRIVE_INFO_H_
#define TINDRAL_IPC_DRIVE_INFO_H_

#include <cstdint>
#include <optional>
#include <string>

namespace tindral::ipc {

// One entry of the drive list. The fields are in their reply order.
struct DriveInfo {
  std::string letter;  // the drive root as probed, such as "C:\"
  std::string name;    // the fixed display name of the root
  std::optional<uint64_t> total_space_gb;
  std::optional<uint64_t> free_space_gb;

  friend bool operator==(const DriveInfo&, const DriveInfo&) = default;
};

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_DRIVE_INFO_H_
