#include "ipc/command_handler.h"

#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "ipc/commands.h"
#include "shell/task_runtime.h"

namespace tindral::ipc {
namespace {

// Where a command runs: to completion inside the handler, on the thread that
// delivered the call, or as a detached task on the runtime.
enum class Runs { kInline, kTask };

// A command's body: one that is done when it returns, or one whose last step
// waits on the runtime's pool for blocking work.
using Body = std::variant<CommandResult (*)(const shell::CommandCall&),
                          Result<BlockingStep> (*)(const shell::CommandCall&)>;

struct Command {
  std::string_view name;
  Runs runs;
  Body body;
};

constexpr Command kCommands[] = {
    {"open_file", Runs::kInline, &open_file},
    {"open_file_folder", Runs::kInline, &open_file_folder},
    {"scan_directory", Runs::kInline, &scan_directory},
    {"list_connected_drives", Runs::kInline, &list_connected_drives},
    {"search_files", Runs::kTask, &search_files},
    {"auto_rename_file", Runs::kTask, &auto_rename_file},
};

// A whole drive's reply runs to many megabytes: it is moved, never copied.
void answer(shell::CommandCall& call, CommandResult result) {
  if (!result.ok()) {
    call.reply(shell::Reply::failure(result.error().text));
    return;
  }
  CommandReply reply = std::move(result).value();
  call.reply(shell::Reply::success(std::move(reply.json), std::move(reply.list)));
}

// Runs the body and answers `call` once with what it returns. A blocking step
// takes the call along until the step's result is back on a worker.
void run(const Body& body, shell::CommandCall call) {
  if (const auto* done = std::get_if<0>(&body)) {
    answer(call, (*done)(call));
    return;
  }
  Result<BlockingStep> step = (*std::get_if<1>(&body))(call);
  if (!step.ok()) {
    answer(call, step.error());
    return;
  }
  answer_after_blocking_step(std::move(step).value(), std::move(call), shell::TaskRuntime::global());
}

}  // namespace

void answer_after_blocking_step(BlockingStep step, shell::CommandCall call, shell::TaskRuntime& runtime) {
  runtime.spawn_blocking<CommandResult>(
      std::move(step.work), [call = std::move(call), dropped = std::move(step.dropped_text)](
                                std::optional<CommandResult> result) mutable {
        answer(call, result ? *std::move(result) : CommandResult(Error::plain(std::move(dropped))));
      });
}

bool command_handler(shell::CommandCall& call) {
  // Exact, byte for byte: no trimming, no case folding, no prefixes.
  for (const Command& command : kCommands) {
    if (call.command() != command.name) continue;
    if (command.runs == Runs::kInline) {
      run(command.body, std::move(call));
    } else {
      shell::spawn_task(
          [body = command.body, call = std::move(call)]() mutable { run(body, std::move(call)); });
    }
    return true;
  }
  return false;
}

}  // namespace tindral::ipc
