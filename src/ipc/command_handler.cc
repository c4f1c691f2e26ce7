#include "ipc/command_handler.h"

#include <string_view>
#include <utility>

#include "ipc/commands.h"
#include "shell/task_runtime.h"

namespace tindral::ipc {

bool command_handler(shell::CommandCall call) {
  // Exact, byte for byte: no trimming, no case folding, no prefixes.
  const std::string_view name = call.command();
  if (name == "open_file") {
    open_file(call);
    return true;
  }
  if (name == "open_file_folder") {
    open_file_folder(call);
    return true;
  }
  if (name == "scan_directory") {
    scan_directory(call);
    return true;
  }
  if (name == "list_connected_drives") {
    list_connected_drives(call);
    return true;
  }
  if (name == "search_files") {
    shell::spawn_task([call = std::move(call)]() mutable { search_files(call); });
    return true;
  }
  if (name == "auto_rename_file") {
    shell::spawn_task([call = std::move(call)]() mutable {
      auto_rename_file(std::move(call), shell::TaskRuntime::global());
    });
    return true;
  }
  return false;
}

}  // namespace tindral::ipc
