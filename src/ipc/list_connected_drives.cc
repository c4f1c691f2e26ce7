#include "ipc/commands.h"
#include "ipc/reply_json.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/wtf8.h"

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
    // A mount point's bytes need not be UTF-8; the page gets its lossy text,
    // as it gets every other path, and resolve_drive_scope maps it back.
    std::string text = platform::lossy_path_text(root, style);
    std::string name = drive_display_name(text, style);
    drives.push_back(DriveInfo{std::move(text), std::move(name), 1024, 512});
  }
  // The page's drive selector always has something to offer.
  if (drives.empty()) drives.push_back(DriveInfo{"D:\\", "Primary Storage (D:)", 2048, 1024});
  return drives;
}

Result<std::string> resolve_drive_scope(std::string_view scope, const std::vector<std::string>& candidates,
                                        platform::PathStyle style) {
  const std::string* match = nullptr;
  for (const std::string& root : candidates) {
    if (root == scope) return std::string(scope);
    const std::string text = platform::lossy_path_text(root, style);
    if (text == root || text != scope) continue;
    if (match != nullptr && *match != root) {
      return Error::plain("Ambiguous drive: more than one mount point reads " + std::string(scope));
    }
    match = &root;
  }
  return match != nullptr ? *match : std::string(scope);
}

Result<std::string> resolve_drive_scope(std::string_view scope) {
  // Only a text with a replacement character can stand for a root whose bytes
  // are not its text; every other scope skips the mount table.
  if (scope.find("\xEF\xBF\xBD") == std::string_view::npos) return std::string(scope);
  return resolve_drive_scope(scope, platform::drive_root_candidates(), platform::kNativePathStyle);
}

CommandResult list_connected_drives(const shell::CommandCall& /*call*/) {
  // The arguments are not looked at: any value, or raw bytes, answers the same.
  const std::vector<DriveInfo> drives = drive_list(
      platform::drive_root_candidates(),
      [](std::string_view root) { return platform::file_metadata(root).ok(); }, platform::kNativePathStyle);
  return drive_list_reply(drives);
}

}  // namespace tindral::ipc
