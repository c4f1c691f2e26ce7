#ifndef TINDRAL_SHELL_PLUGINS_FS_COMMANDS_H_
#define TINDRAL_SHELL_PLUGINS_FS_COMMANDS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "platform/opened_entry.h"
#include "shell/access_rules.h"
#include "shell/command_call.h"

namespace tindral::shell {

// The file-system plugin's commands, apart from the shell. Every path an
// argument names is checked against the scope and then used in its
// normalised form; a read opens first and then checks what it opened, so
// that a name swapped after the check reaches nothing outside the scope.
// Not thread-safe: the plugin runs them on the main thread.
class FsCommands {
 public:
  FsCommands(Scope scope, PathVariableResolver resolve);

  // Runs `command` with `arguments`; nullopt when there is no such command.
  std::optional<Result<nlohmann::json>> run(std::string_view command, const CallArguments& arguments);

 private:
  // A line reader's open file and what it has read ahead.
  struct LineReader {
    platform::OpenedEntry file;
    std::string buffer;
    size_t pos = 0;
    bool at_end = false;
  };

  Result<std::string> scoped_path(const nlohmann::json& args, const char* key = "path") const;
  // Opens the argument `path` for reading; `normal` gets its normalised form.
  Result<platform::OpenedEntry> open_scoped(const nlohmann::json& args, std::string& normal) const;
  Result<nlohmann::json> exists(const nlohmann::json& args);
  Result<nlohmann::json> mkdir(const nlohmann::json& args);
  Result<nlohmann::json> read_dir(const nlohmann::json& args);
  Result<nlohmann::json> read_file(const nlohmann::json& args);
  Result<nlohmann::json> read_text_file(const nlohmann::json& args);
  Result<nlohmann::json> read_text_file_lines(const nlohmann::json& args);
  Result<nlohmann::json> read_text_file_lines_next(const nlohmann::json& args);
  Result<nlohmann::json> write_file(const nlohmann::json& args);

  Scope scope_;
  PathVariableResolver resolve_;
  uint64_t next_reader_ = 1;
  std::map<uint64_t, std::unique_ptr<LineReader>> readers_;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_FS_COMMANDS_H_
