#ifndef TINDRAL_IPC_ARGUMENTS_H_
#define TINDRAL_IPC_ARGUMENTS_H_

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_call.h"

namespace tindral::ipc {

// The readers of a command's arguments. Their failure texts reach the page:
// "invalid args `KEY` for command `COMMAND`: " and the reader's own text.

// The string under `key`, exactly as sent. Fails when the arguments are not
// an object or lack the key, when the value is not a string (null included),
// and when the arguments are raw bytes.
Result<std::string> read_string_argument(const shell::CallArguments& arguments, std::string_view command,
                                         std::string_view key);

// The string under `key`, or nullopt when the key is missing, the value is
// null or the arguments are JSON but not an object. Fails on any other type
// and on raw bytes.
Result<std::optional<std::string>> read_optional_string_argument(const shell::CallArguments& arguments,
                                                                 std::string_view command,
                                                                 std::string_view key);

// How the readers name a value they did not expect: null, boolean `true`,
// integer `5`, floating point `1.5`, a string, sequence, map.
std::string describe_json_value(const nlohmann::json& value);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_ARGUMENTS_H_
