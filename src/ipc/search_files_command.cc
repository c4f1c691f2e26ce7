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

void search_files(shell::CommandCall& call) {
  constexpr std::string_view kCommand = "search_files";
  const std::shared_ptr<AppEngineState> state = shell::read_managed_state<AppEngineState>(call.states());
  Result<std::string> scope = read_string_argument(call.arguments(), kCommand, "scope");
  if (!scope.ok()) {
    call.reply(shell::Reply::failure(scope.error().text));
    return;
  }
  Result<std::string> query = read_string_argument(call.arguments(), kCommand, "query");
  if (!query.ok()) {
    call.reply(shell::Reply::failure(query.error().text));
    return;
  }
  Result<std::optional<std::string>> filter =
      read_optional_string_argument(call.arguments(), kCommand, "extensionFilter");
  if (!filter.ok()) {
    call.reply(shell::Reply::failure(filter.error().text));
    return;
  }
  const Result<std::string> root = resolve_drive_scope(*scope);
  if (!root.ok()) {
    call.reply(shell::Reply::failure(root.error().text));
    return;
  }
  std::optional<std::string_view> filter_view;
  if (filter->has_value()) filter_view = **filter;
  const SearchResponse response = run_search(*state->engine, *root, *query, filter_view);
  call.reply(shell::Reply::success(search_response_json(response)));
}

}  // namespace tindral::ipc
