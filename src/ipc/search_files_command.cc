/*
 * Handles search_files by reading scope, query and an optional extension filter. It maps the scope
 * back to its real root, runs the search on the shared engine and replies with the JSON response.
 */
#include <memory>
#include <optional>
#include <string>

#include "ipc/app_engine_state.h"
#include "ipc/arguments.h"
#include "ipc/commands.h"
#include "ipc/reply_json.h"
#include "shell/state_registry.h"
#include "tindral/search_files.h"

namespace tindral::ipc {

CommandResult search_files(const shell::CommandCall& call) {
  constexpr std::string_view kCommand = "search_files";
  const std::shared_ptr<AppEngineState> state = shell::read_managed_state<AppEngineState>(call.states());
  TINDRAL_TRY_ASSIGN(const std::string scope, read_string_argument(call.arguments(), kCommand, "scope"));
  TINDRAL_TRY_ASSIGN(const std::string query, read_string_argument(call.arguments(), kCommand, "query"));
  TINDRAL_TRY_ASSIGN(const std::optional<std::string> filter,
                     read_optional_string_argument(call.arguments(), kCommand, "extensionFilter"));
  TINDRAL_TRY_ASSIGN(const std::string root, resolve_drive_scope(scope));
  std::optional<std::string_view> filter_view;
  // The view points into `filter`, which stays alive until run_search returns.
  if (filter.has_value()) filter_view = *filter;
  const SearchResponse response = run_search(*state->engine, root, query, filter_view);
  return search_response_reply(response);
}

}  // namespace tindral::ipc
