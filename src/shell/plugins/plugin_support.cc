/*
 * Shared answer plumbing for plugins. answer turns a Result into a success reply holding compact
 * JSON, or into a failure reply holding the error text. answer_on_worker moves the call into
 * shared ownership, so the reply can be sent after the caller returns. The caller's `call` is
 * moved from after this and must not be answered again. When the pool drops the work, the call is
 * still answered, with a shutdown error.
 */
#include "shell/plugins/plugin_support.h"

#include <memory>
#include <optional>
#include <utility>

#include "shell/task_runtime.h"

namespace tindral::shell {

const nlohmann::json& object_arguments(const CommandCall& call) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json* args = std::get_if<nlohmann::json>(&call.arguments());
  return args != nullptr && args->is_object() ? *args : kEmpty;
}

void answer(CommandCall& call, const Result<nlohmann::json>& value) {
  if (!value.ok()) {
    call.reply(Reply::failure(value.error().text));
    return;
  }
  call.reply(Reply::success(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

void answer_on_worker(CommandCall& call, std::function<Result<nlohmann::json>()> work) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  spawn_blocking<Result<nlohmann::json>>(
      [work = std::move(work)]() { return work(); },
      [owned](std::optional<Result<nlohmann::json>> result) {
        if (result) {
          answer(*owned, *result);
        } else {
          answer(*owned, Error::plain("the work was dropped: the program is shutting down"));
        }
      });
}

std::string not_supported_text(std::string_view plugin, std::string_view command) {
  return "plugin:" + std::string(plugin) + "|" + std::string(command) + " is not supported by this shell";
}

}  // namespace tindral::shell
