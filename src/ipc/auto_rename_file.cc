#include <optional>
#include <string>
#include <utility>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "ipc/json_writer.h"
#include "ipc/rename_target.h"
#include "platform/fs.h"
#include "shell/task_runtime.h"

namespace tindral::ipc {

using shell::UniqueFunction;

void auto_rename_file(shell::CommandCall call, shell::TaskRuntime& runtime) {
  constexpr std::string_view kCommand = "auto_rename_file";
  Result<std::string> old_path = read_string_argument(call.arguments(), kCommand, "oldPath");
  if (!old_path.ok()) {
    call.reply(shell::Reply::failure(old_path.error().text));
    return;
  }
  Result<std::string> new_name = read_string_argument(call.arguments(), kCommand, "newFilename");
  if (!new_name.ok()) {
    call.reply(shell::Reply::failure(new_name.error().text));
    return;
  }
  const std::optional<std::string_view> folder = folder_of(*old_path, platform::kNativePathStyle);
  if (!folder) {
    call.reply(shell::Reply::failure("Invalid parent directory"));
    return;
  }
  // The file stays in its own folder: a name that could lead elsewhere is
  // refused before the disk is touched.
  if (!is_plain_file_name(*new_name)) {
    call.reply(
        shell::Reply::failure("Invalid file name: the new name must be a plain file name, without a "
                              "folder or a drive"));
    return;
  }
  std::string target = rename_target(*folder, *new_name, platform::kNativePathStyle);

  // Built apart: the order in which a call's arguments are made is open.
  UniqueFunction<Result<void>()> rename = [from = std::move(old_path).value(), to = target] {
    return platform::rename_no_replace(from, to);
  };
  runtime.spawn_blocking<Result<void>>(
      std::move(rename),
      [call = std::move(call), target = std::move(target)](std::optional<Result<void>> renamed) mutable {
        if (!renamed) {
          call.reply(shell::Reply::failure("Failed to rename file on disk: background task failed"));
        } else if (!renamed->ok()) {
          call.reply(shell::Reply::failure("Failed to rename file on disk: " + renamed->error().text));
        } else {
          call.reply(shell::Reply::success(json_string(target)));
        }
      });
}

}  // namespace tindral::ipc
