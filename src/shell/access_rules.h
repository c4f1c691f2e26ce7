#ifndef TINDRAL_SHELL_ACCESS_RULES_H_
#define TINDRAL_SHELL_ACCESS_RULES_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
// the shell runs for which page, and the plugins' scopes.
struct AccessRules {
  std::map<std::string, std::vector<GrantEntry>> grants;    // "plugin:fs|read_file" -> entries
  std::map<std::string, std::vector<GrantEntry>> refusals;
  std::map<std::string, Scope> command_scopes;
  std::map<std::string, Scope> plugin_scopes;               // "fs" -> scope
  bool check_own_commands = false;
  nlohmann::json permission_catalogue;                      // the plugins' published data, as carried
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_ACCESS_RULES_H_
