#ifndef TINDRAL_IPC_COMMANDS_H_
#define TINDRAL_IPC_COMMANDS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/function_ref.h"
#include "base/result.h"
#include "base/unique_function.h"
#include "ipc/drive_info.h"
#include "platform/path_style.h"
#include "shell/command_call.h"

namespace tindral::shell {
class TaskRuntime;
}  // namespace tindral::shell

namespace tindral::ipc {

// A success's JSON text and, from the writers of long lists, where its list
// lies in the text, so that the shell can send it in pieces without reading
// it again.
struct CommandReply {
  CommandReply(std::string json_text, shell::ReplyList list_bounds = {})  // NOLINT: implicit by design
      : json(std::move(json_text)), list(std::move(list_bounds)) {}
  std::string json;
  shell::ReplyList list;
};

// What a command's body hands back: the JSON text of its result, which answers
// the call as a success, or the error whose text fails it.
class CommandResult : public Result<CommandReply> {
 public:
  using Result<CommandReply>::Result;
  CommandResult(std::string json)
      : Result<CommandReply>(CommandReply(std::move(json))) {}  // NOLINT: implicit
};

// The last part of a command that waits on the runtime's pool for blocking
// work. `work` runs there, and what it returns answers the call; when the
// runtime drops it unrun, the call fails with `dropped_text`.
struct BlockingStep {
  UniqueFunction<CommandResult()> work;
  std::string dropped_text;
};

// The six commands. Each reads its arguments from `call`, in the order the
// page's protocol fixes, and stops at the first that fails; command_handler
// picks the thread and answers the call once with what the command returns.

// Opens the document named by `filePath` with its associated application.
// Event-loop thread.
CommandResult open_file(const shell::CommandCall& call);

// Shows `filePath` selected in the file manager. Event-loop thread.
CommandResult open_file_folder(const shell::CommandCall& call);

// Walks `scope` into the index and answers the count. Event-loop thread;
// takes the registry's mutex for the state look-up, and the index lock
// inside the engine's scan.
CommandResult scan_directory(const shell::CommandCall& call);

// Answers the drive roots that exist. Event-loop thread.
CommandResult list_connected_drives(const shell::CommandCall& call);

// Rescans the scope and answers the search. Runs inside a runtime task to
// completion; takes the registry's mutex for the state look-up, and the
// index lock inside the engine's calls.
CommandResult search_files(const shell::CommandCall& call);

// Gives `oldPath` the name `newFilename` in its own folder. Runs inside a
// runtime task, which reads and checks the arguments; the rename itself is
// the step it returns, for the runtime's blocking pool. Takes no lock of its
// own.
Result<BlockingStep> auto_rename_file(const shell::CommandCall& call);

// Runs `step` on `runtime`'s blocking pool and answers `call` on a worker with
// what it returns, or with its dropped text when the runtime drops it. Takes
// the blocking queue's lock, then (separately) the worker queue's.
void answer_after_blocking_step(BlockingStep step, shell::CommandCall call, shell::TaskRuntime& runtime);

// The drive list from `candidates` (in their order) whose `root_exists`:
// the fixed names and sizes, or the one fallback entry when none exists.
std::vector<DriveInfo> drive_list(const std::vector<std::string>& candidates,
                                  FunctionRef<bool(std::string_view root)> root_exists,
                                  platform::PathStyle style);

// The native root that a scope from the page stands for. The drive list gives
// a root whose bytes are not valid Unicode as its lossy text, which names no
// folder; that text maps back to the root among `candidates` that it came
// from. A scope that is a candidate itself, or the lossy text of none, is kept
// as it is. When the lossy texts of two different candidates are the scope,
// which one was meant cannot be told, and the scope is refused.
Result<std::string> resolve_drive_scope(std::string_view scope, const std::vector<std::string>& candidates,
                                        platform::PathStyle style);
// The same against the drive roots of this machine (drive_root_candidates).
// Reads the mount table only when the scope holds a U+FFFD.
Result<std::string> resolve_drive_scope(std::string_view scope);

// The fixed display name of a drive root.
std::string drive_display_name(std::string_view root, platform::PathStyle style);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_COMMANDS_H_
