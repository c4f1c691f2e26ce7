#ifndef TINDRAL_SHELL_ACCESS_RULES_H_
#define TINDRAL_SHELL_ACCESS_RULES_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_call.h"

namespace tindral::shell {

// One grant (or refusal) entry of a command key.
struct GrantEntry {
  enum class Context { kLocal, kRemote };
  Context context = Context::kLocal;
  std::vector<std::string> remote_url_patterns;  // for kRemote
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::string> scope_reference;
};

// Allow and deny lists of scope values ({"path": pattern} objects).
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// The access rules the build resolved from the grants: which plugin commands
// the shell runs for which page, and the plugins' scopes. Never changed after
// the build, so any thread may read them without a lock.
struct AccessRules {
  std::map<std::string, std::vector<GrantEntry>> grants;  // "plugin:fs|read_file" -> entries
  std::map<std::string, std::vector<GrantEntry>> refusals;
  std::map<std::string, Scope> command_scopes;
  std::map<std::string, Scope> plugin_scopes;  // "fs" -> scope
  bool check_own_commands = false;
  nlohmann::json permission_catalogue;  // the plugins' published data, as carried
};

// The shell's own command with which the bridge fetches a message channel's
// data. The grants never refuse it: without it no channel works.
inline constexpr std::string_view kChannelFetchCommand = "plugin:channel|fetch";

// Whether `origin` may run the plugin command `key` (the whole name as sent,
// "plugin:fs|read_file"): a matching refusal refuses, then at least one
// matching grant entry is needed. Fails with "Command {key} not allowed by
// ACL". Reads the tables only; takes no lock.
Result<void> decide_plugin_command(const AccessRules& rules, const CallOrigin& origin, std::string_view key);

// The plugin's name in a command key: the text between "plugin:" and the
// first "|" (all of the rest when there is no "|").
std::string_view plugin_name_of(std::string_view key);

// "plugin {name} not found": the failure of a granted call whose plugin is
// registered nowhere.
std::string plugin_not_found_text(std::string_view name);

// Whether `text` matches `pattern`, where "*" stands for any run of
// characters and "?" for one; everything else matches itself.
bool wildcard_match(std::string_view pattern, std::string_view text);

// Resolves a path variable ("$APPLOCALDATA") to its folder.
using PathVariableResolver = std::function<Result<std::string>(const std::string& variable)>;

// Checks `path` against `scope`: a path that matches a deny pattern is
// refused, otherwise one allow pattern must match. The path must be absolute;
// it is normalised first ("." and ".." folded, links of its existing part
// resolved, short 8.3 names expanded), and so are the patterns' folders, so
// that no spelling of a path reaches outside what a pattern names. On
// Windows a device name ("CON", "nul.txt", "COM1") in any component is
// refused, and a short name that names nothing yet counts, for the deny
// patterns, as any name. In a pattern, "**" stands for any
// number of components, "*" and "?" match within one component, and a
// pattern without a wildcard names exactly that path. Returns the normalised
// path, the one to operate on. Takes no lock.
Result<std::string> check_path_scope(const Scope& scope, std::string_view path,
                                     const PathVariableResolver& resolve);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_ACCESS_RULES_H_
