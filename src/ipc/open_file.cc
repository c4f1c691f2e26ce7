#include <string>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "platform/desktop.h"

namespace tindral::ipc {

void open_file(shell::CommandCall& call) {
  Result<std::string> path = read_string_argument(call.arguments(), "open_file", "filePath");
  if (!path.ok()) {
    call.reply(shell::Reply::failure(path.error().text));
    return;
  }
  // A NUL would cut the path short on its way to the OS: another file could
  // open than the one named.
  if (path->find('\0') != std::string::npos) {
    call.reply(shell::Reply::failure("Failed to open file: nul byte found in provided data"));
    return;
  }
  Result<void> opened = platform::desktop().open_document(*path);
  if (!opened.ok()) {
    call.reply(shell::Reply::failure("Failed to open file: " + opened.error().text));
    return;
  }
  call.reply(shell::Reply::success("null"));
}

}  // namespace tindral::ipc
