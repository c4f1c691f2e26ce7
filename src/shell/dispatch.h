#ifndef TINDRAL_SHELL_DISPATCH_H_
#define TINDRAL_SHELL_DISPATCH_H_

#include <functional>
#include <string>
#include <string_view>

#include "shell/command_call.h"

namespace tindral::shell {

// The single handler of the application's own commands. It returns true when
// it knows the command: it has then answered the call, or moved it into a task
// that will. False means it left the call untouched and unanswered.
using CommandHandler = std::function<bool(CommandCall&)>;

// Where calls to plugin commands go; it answers every call it receives.
using PluginRouter = std::function<void(CommandCall)>;

// Names with this prefix belong to the shell's plugins.
inline constexpr std::string_view kPluginCommandPrefix = "plugin:";

// The shell's failure text for a command that nobody handles.
std::string command_not_found_text(std::string_view command);

// Sends `call` to `route_plugin` when its name begins with "plugin:", and to
// `handler` otherwise. A call that the handler declines is failed with
// "Command {} not found", filled with the name exactly as sent. Runs on the
// thread that delivers the call; takes no lock.
void dispatch(CommandCall call, const CommandHandler& handler, const PluginRouter& route_plugin);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_DISPATCH_H_
