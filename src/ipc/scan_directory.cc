#include <memory>
#include <string>

#include "ipc/app_engine_state.h"
#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "shell/state_registry.h"

namespace tindral::ipc {

void scan_directory(shell::CommandCall& call) {
  const std::shared_ptr<AppEngineState> state = shell::read_managed_state<AppEngineState>(call.states());
  Result<std::string> scope = read_string_argument(call.arguments(), "scan_directory", "scope");
  if (!scope.ok()) {
    call.reply(shell::Reply::failure(scope.error().text));
    return;
  }
  const Result<std::string> root = resolve_drive_scope(*scope);
  if (!root.ok()) {
    call.reply(shell::Reply::failure(root.error().text));
    return;
  }
  const uint64_t count = state->engine->scan(*root);
  call.reply(shell::Reply::success(std::to_string(count)));
}

}  // namespace tindral::ipc
