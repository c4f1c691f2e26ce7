#include <string>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "platform/desktop.h"

namespace tindral::ipc {

CommandResult open_file_folder(const shell::CommandCall& call) {
  TINDRAL_TRY_ASSIGN(const std::string path,
                     read_string_argument(call.arguments(), "open_file_folder", "filePath"));
  // Only a failure to reach the file manager is reported; what it then shows
  // for the path is its own affair.
  Result<void> revealed = platform::desktop().reveal_in_file_manager(path);
  if (!revealed.ok()) return revealed.error();
  return std::string("null");
}

}  // namespace tindral::ipc
