#include "ipc/commands.h"
#include "ipc/reply_json.h"
#include "platform/drives.h"
#include "platform/fs.h"

namespace tindral::ipc {

std::string drive_display_name(std::string_view root, platform::PathStyle style) {
  if (style == platform::PathStyle::kPosix) {
    if (root == "/") return "Local Disk (/) — Linux";
    return "Removable / Drive (" + std::string(root) + ")";
  }
  const char letter = root.empty() ? '?' : root[0];
  switch (letter) {
    case 'C':
      return "Local Disk (C:) — Windows";
    case 'D':
      return "Storage Disk (D:) — Fast Volume";
    case 'E':
      return "Secondary Volume (E:)";
    default:
      return std::string("Removable / Drive (") + letter + ":)";
  }
}

std::vector<DriveInfo> drive_list(const std::vector<std::string>& candidates,
                                  FunctionRef<bool(std::string_view root)> root_exists,
                                  platform::PathStyle style) {
  std::vector<DriveInfo> drives;
  for (const std::string& root : candidates) {
    if (!root_exists(root)) continue;
    drives.push_back(DriveInfo{root, drive_display_name(root, style), 1024, 512});
  }
  // The page's drive selector always has something to offer.
  if (drives.empty()) drives.push_back(DriveInfo{"D:\\", "Primary Storage (D:)", 2048, 1024});
  return drives;
}

void list_connected_drives(shell::CommandCall& call) {
  // The arguments are not looked at: any value, or raw bytes, answers the same.
  const std::vector<DriveInfo> drives = drive_list(
      platform::drive_root_candidates(),
      [](std::string_view root) { return platform::file_metadata(root).ok(); }, platform::kNativePathStyle);
  call.reply(shell::Reply::success(drive_list_json(drives)));
}

}  // namespace tindral::ipc
