#ifndef TINDRAL_IPC_RENAME_TARGET_H_
#define TINDRAL_IPC_RENAME_TARGET_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace tindral::ipc {

// The folder of `path`: the path without its last component, as a prefix of
// the text itself. A root ("C:\", "\", "/"), a drive alone ("C:") and the
// empty path have none (nullopt); a bare file name has the empty folder,
// which stands for the process's current folder.
std::optional<std::string_view> folder_of(std::string_view path, platform::PathStyle style);

// Whether `name` is one ordinary name component: not empty, "." or "..", no
// "\" or "/", no drive part. The same rule holds in both builds, so a page
// script meets the same refusals everywhere.
bool is_plain_file_name(std::string_view name);

// `folder` joined with `name`: a separator in between unless the folder is
// empty, ends with a separator already, or is a drive alone ("C:").
std::string rename_target(std::string_view folder, std::string_view name, platform::PathStyle style);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_RENAME_TARGET_H_
