/*
 * Reads a command call's string arguments and builds the failure texts the page sees. Both readers
 * take the same path: the payload must be JSON (raw bytes fail first), the key is looked up only
 * inside an object, and then the value's type is checked. Each failure goes through
 * argument_error, and describe_json_value names the value that was not a string.
 */
#include "ipc/arguments.h"

#include <variant>

#include "ipc/float_text.h"
#include "ipc/json_writer.h"

namespace tindral::ipc {
namespace {

// For example, key "scope", command "search_files" and reason "x" give "invalid args `scope` for
// command `search_files`: x".
Error argument_error(std::string_view command, std::string_view key, std::string_view reason) {
  return Error::plain("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                      "`: " + std::string(reason));
}

// The command and the key appear twice in the final text: once in the prefix and once in this
// reason.
Error missing_key(std::string_view command, std::string_view key) {
  return argument_error(command, key,
                        "command " + std::string(command) + " missing required key " + std::string(key));
}

// Both readers accept only strings, so the reason always says so; an integer 5 gives "invalid
// type: integer `5`, expected a string".
Error invalid_type(std::string_view command, std::string_view key, const nlohmann::json& value) {
  return argument_error(command, key, "invalid type: " + describe_json_value(value) + ", expected a string");
}

Error bytes_payload(std::string_view command, std::string_view key) {
  return argument_error(command, key,
                        "command " + std::string(command) + " expected a value for key " + std::string(key) +
                            " but the IPC call used a bytes payload");
}

// The value under `key` of a JSON object, or nullptr.
const nlohmann::json* member(const nlohmann::json& arguments, std::string_view key) {
  // A JSON value that is not an object has no members, so it reads as a missing key rather than a
  // wrong type.
  if (!arguments.is_object()) return nullptr;
  auto it = arguments.find(key);
  return it == arguments.end() ? nullptr : &*it;
}

}  // namespace

Result<std::string> read_string_argument(const shell::CallArguments& arguments, std::string_view command,
                                         std::string_view key) {
  // A raw-bytes payload has no keys, so it fails before any look-up.
  const auto* json = std::get_if<nlohmann::json>(&arguments);
  if (json == nullptr) return bytes_payload(command, key);
  const nlohmann::json* value = member(*json, key);
  if (value == nullptr) return missing_key(command, key);
  // An explicit null also fails here, unlike in the optional reader.
  if (!value->is_string()) return invalid_type(command, key, *value);
  return value->get<std::string>();
}

Result<std::optional<std::string>> read_optional_string_argument(const shell::CallArguments& arguments,
                                                                 std::string_view command,
                                                                 std::string_view key) {
  const auto* json = std::get_if<nlohmann::json>(&arguments);
  if (json == nullptr) return bytes_payload(command, key);
  const nlohmann::json* value = member(*json, key);
  // A missing key and an explicit null both succeed with an empty optional.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return invalid_type(command, key, *value);
  return std::optional<std::string>(value->get<std::string>());
}

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
      // The double is written through plain_decimal_text, so 1.5 reads "floating point `1.5`".
      return "floating point `" + plain_decimal_text(value.get<double>()) + "`";
    case nlohmann::json::value_t::string:
      // The string is quoted and escaped by json_string.
      return "string " + json_string(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::binary:
      return "byte array";
    case nlohmann::json::value_t::discarded:
      break;
  }
  // This is reached only for a discarded value, because every other case returns.
  return "unit value";
}

}  // namespace tindral::ipc
