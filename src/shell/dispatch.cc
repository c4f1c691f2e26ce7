#include "shell/dispatch.h"

#include <memory>
#include <utility>

namespace tindral::shell {

// Keeps the reply channel of a call that the handler takes by value, so that
// a declined call can still be answered.
class Dispatcher {
 public:
  static void to_handler(CommandCall call, const CommandHandler& handler) {
    std::shared_ptr<CommandCall::Channel> channel = call.channel_;
    const std::string name = call.command();
    const bool handled = handler(std::move(call));
    if (!handled) CommandCall::answer_once(*channel, Reply::failure(command_not_found_text(name)));
  }
};

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

void dispatch(CommandCall call, const CommandHandler& handler, const PluginRouter& route_plugin) {
  if (call.command().starts_with(kPluginCommandPrefix)) {
    route_plugin(std::move(call));
    return;
  }
  Dispatcher::to_handler(std::move(call), handler);
}

}  // namespace tindral::shell
