#include <string>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "platform/desktop.h"

namespace tindral::ipc {

CommandResult open_file(const shell::CommandCall& call) {
  TINDRAL_TRY_ASSIGN(const std::string path, read_string_argument(call.arguments(), "open_file", "filePath"));
  // A NUL would cut the path short on its way to the OS: another file could
  // open than the one named.
  if (path.find('\0') != std::string::npos) {
    return Error::plain("Failed to open file: nul byte found in provided data");
  }
  Result<void> opened = platform::desktop().open_document(path);
  if (!opened.ok()) return Error::plain("Failed to open file: " + opened.error().text);
  return std::string("null");
}

}  // namespace tindral::ipc
