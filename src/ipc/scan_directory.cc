/*
 * Handles scan_directory: it reads the "scope" argument, maps lossy drive text back to its real
 * root, scans that root into the shared engine and replies with the count as number text.
 */
#include <memory>
#include <string>

#include "ipc/app_engine_state.h"
#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "shell/state_registry.h"

namespace tindral::ipc {

CommandResult scan_directory(const shell::CommandCall& call) {
  const std::shared_ptr<AppEngineState> state = shell::read_managed_state<AppEngineState>(call.states());
  TINDRAL_TRY_ASSIGN(const std::string scope,
                     read_string_argument(call.arguments(), "scan_directory", "scope"));
  TINDRAL_TRY_ASSIGN(const std::string root, resolve_drive_scope(scope));
  const uint64_t count = state->engine->scan(root);
  return std::to_string(count);
}

}  // namespace tindral::ipc
