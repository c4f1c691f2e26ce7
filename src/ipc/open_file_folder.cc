#include <string>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "platform/desktop.h"

namespace tindral::ipc {

void open_file_folder(shell::CommandCall& call) {
  Result<std::string> path = read_string_argument(call.arguments(), "open_file_folder", "filePath");
  if (!path.ok()) {
    call.reply(shell::Reply::failure(path.error().text));
    return;
  }
  // Only a failure to reach the file manager is reported; what it then shows
  // for the path is its own affair.
  Result<void> revealed = platform::desktop().reveal_in_file_manager(*path);
  if (!revealed.ok()) {
    call.reply(shell::Reply::failure(revealed.error().text));
    return;
  }
  call.reply(shell::Reply::success("null"));
}

}  // namespace tindral::ipc
