/*
 * Checks a rename request on the task that runs it and leaves the disk work to a blocking step.
 * The arguments are read in the order oldPath, then newFilename, and reading stops at the first
 * failure. The target is built in the old file's own folder, and the returned closure performs the
 * rename and answers with the new path.
 */
#include <optional>
#include <string>
#include <utility>

#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "ipc/json_writer.h"
#include "ipc/rename_target.h"
#include "platform/fs.h"

namespace tindral::ipc {

Result<BlockingStep> auto_rename_file(const shell::CommandCall& call) {
  constexpr std::string_view kCommand = "auto_rename_file";
  TINDRAL_TRY_ASSIGN(std::string old_path, read_string_argument(call.arguments(), kCommand, "oldPath"));
  TINDRAL_TRY_ASSIGN(const std::string new_name,
                     read_string_argument(call.arguments(), kCommand, "newFilename"));
  // A path with no parent folder is refused before the new name is looked at.
  const std::optional<std::string_view> folder = folder_of(old_path, platform::kNativePathStyle);
  if (!folder) return Error::plain("Invalid parent directory");
  // The file stays in its own folder: a name that could lead elsewhere is
  // refused before the disk is touched.
  if (!is_plain_file_name(new_name)) {
    return Error::plain(
        "Invalid file name: the new name must be a plain file name, without a folder or a drive");
  }
  std::string target = rename_target(*folder, new_name, platform::kNativePathStyle);
  // The closure owns both paths because it runs later, after this function has returned.
  return BlockingStep{[from = std::move(old_path), to = std::move(target)]() -> CommandResult {
                        Result<void> renamed = platform::rename_no_replace(from, to);
                        // The platform's error text is appended after the fixed prefix.
                        if (!renamed.ok())
                          return Error::plain("Failed to rename file on disk: " + renamed.error().text);
                        // On success the answer is the full target path as a JSON string.
                        return json_string(to);
                      },
                      "Failed to rename file on disk: background task failed"};
}

}  // namespace tindral::ipc
