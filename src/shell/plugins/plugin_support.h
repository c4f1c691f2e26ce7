#ifndef TINDRAL_SHELL_PLUGINS_PLUGIN_SUPPORT_H_
#define TINDRAL_SHELL_PLUGINS_PLUGIN_SUPPORT_H_

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_call.h"

namespace tindral::shell {

// The call's JSON object of arguments; an empty object for anything else.
const nlohmann::json& object_arguments(const CommandCall& call);

// Answers `call` with `value`, or with its error text. Texts that are not
// valid UTF-8 are sent with replacement characters.
void answer(CommandCall& call, const Result<nlohmann::json>& value);

// Moves `call` to the task runtime's blocking pool, runs `work` there and
// answers with its result: for work that may block (network, file writes).
void answer_on_worker(CommandCall& call, std::function<Result<nlohmann::json>()> work);

// The shell's text for a command it knows of but does not offer.
std::string not_supported_text(std::string_view plugin, std::string_view command);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_PLUGIN_SUPPORT_H_
