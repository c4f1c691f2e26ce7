/*
 * Routes one page call to the plugin router or to the application's command handler.
 */
#include "shell/dispatch.h"

#include <utility>

namespace tindral::shell {

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void dispatch(CommandCall call, const CommandHandler& handler, const PluginRouter& route_plugin) {
  if (call.command().starts_with(kPluginCommandPrefix)) {
    route_plugin(std::move(call));
    return;
  }
  // A false return leaves the call unanswered, so this failure is its only reply.
  if (!handler(call)) call.reply(Reply::failure(command_not_found_text(call.command())));
}

}  // namespace tindral::shell
