// The resolved grant tables of both targets, checked against the list of
// what window "main" is granted.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/acl/resolved_access_rules.h"
#include "platform/path_style.h"
#include "shell/access_rules.h"

namespace tindral::config {
// Each returns the resolved access rules of one target. Both are called whatever platform the test
// runs on.
shell::AccessRules rules_for_linux();
shell::AccessRules rules_for_windows();
}  // namespace tindral::config

namespace tindral::shell {
namespace {

using nlohmann::json;

// Every command window "main" may call, grouped by plugin. Each pair becomes the grant key
// "plugin:<plugin>|<command>". The lists hold 108 commands in all, for example 8 for app, 22 for
// menu and 28 for window.
const std::map<std::string, std::vector<std::string>> kGrantedCommands = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

const std::vector<std::string> kAllowPaths = {
    "$APPCONFIG",       "$APPDATA",      "$APPLOCALDATA", "$APPCACHE",   "$APPLOG",
    "$APPCONFIG",       "$APPCONFIG/**", "$APPDATA",      "$APPDATA/**", "$APPLOCALDATA",
    "$APPLOCALDATA/**", "$APPCACHE",     "$APPCACHE/**",  "$APPLOG",     "$APPLOG/**",
};

// One build target: a name for traces, the function that resolves its rules, and the single path
// its fs scope denies.
struct Target {
  const char* name;
  AccessRules (*rules)();
  const char* denied;
};

// Both targets are expected to grant the same keys and allow the same paths. Only the refused web
// view data folder under $APPLOCALDATA differs.
const Target kTargets[] = {
    {"linux", &config::rules_for_linux, "$APPLOCALDATA/webkitgtk/**"},
    {"windows", &config::rules_for_windows, "$APPLOCALDATA/EBWebView/**"},
};

// Reduces scope values to their "path" strings. Any value with a key besides "path" is flagged,
// and at() throws if "path" is absent, which fails the test.
std::vector<std::string> paths_of(const std::vector<json>& values) {
  std::vector<std::string> out;
  for (const json& v : values) {
    EXPECT_EQ(v.size(), 1u) << v.dump();
    out.push_back(v.at("path").get<std::string>());
  }
  return out;
}

TEST(GrantTables, EveryTargetGrantsExactlyTheListedKeysToWindowMainOnly) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    const AccessRules rules = target.rules();
    std::set<std::string> expected;
    for (const auto& [plugin, commands] : kGrantedCommands) {
      for (const auto& c : commands) expected.insert("plugin:" + plugin + "|" + c);
    }
    std::set<std::string> actual;
    size_t entries = 0;
    for (const auto& [key, list] : rules.grants) {
      actual.insert(key);
      entries += list.size();
      // read_text_file_lines_next is the one key with two entries, so 108 keys give 109 entries.
      const size_t want = key == "plugin:fs|read_text_file_lines_next" ? 2 : 1;
      EXPECT_EQ(list.size(), want) << key;
      // Every entry, duplicates included, must be local and bound to window "main" alone, with no
      // web view or remote URL patterns and no scope reference.
      for (const GrantEntry& e : list) {
        EXPECT_EQ(e.context, GrantEntry::Context::kLocal) << key;
        EXPECT_EQ(e.window_patterns, std::vector<std::string>{"main"}) << key;
        EXPECT_TRUE(e.webview_patterns.empty()) << key;
        EXPECT_TRUE(e.remote_url_patterns.empty()) << key;
        EXPECT_FALSE(e.scope_reference.has_value()) << key;
      }
    }
    // Set equality shows that no granted key is missing and none is extra. The counts then pin the
    // totals.
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actual.size(), 108u);
    EXPECT_EQ(entries, 109u);
    // The rules must hold no refusals and no per-command scopes, and check_own_commands must stay
    // false.
    EXPECT_TRUE(rules.refusals.empty());
    EXPECT_TRUE(rules.command_scopes.empty());
    EXPECT_FALSE(rules.check_own_commands);
  }
}

TEST(GrantTables, FsScopeListsTheAppFoldersInOrderAndRefusesTheTargetsWebViewData) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    const AccessRules rules = target.rules();
    // fs is the only plugin with a scope. at() throws if it is absent, which fails the test.
    ASSERT_EQ(rules.plugin_scopes.size(), 1u);
    const Scope& fs = rules.plugin_scopes.at("fs");
    EXPECT_EQ(paths_of(fs.allow), kAllowPaths);
    EXPECT_EQ(paths_of(fs.deny), std::vector<std::string>{target.denied});
  }
}

// Compares resolved_access_rules() with the target that matches the native path style. The Windows
// style picks the Windows rules, and any other style picks the Linux rules.
TEST(GrantTables, TheBuiltTargetCarriesItsOwnPlatformsTables) {
  const bool windows = platform::kNativePathStyle == platform::PathStyle::kWindows;
  const AccessRules built = config::resolved_access_rules();
  const AccessRules mine = windows ? config::rules_for_windows() : config::rules_for_linux();
  // The deny path is the one field that tells the targets apart. Grant count and catalogue are
  // compared too.
  EXPECT_EQ(paths_of(built.plugin_scopes.at("fs").deny), paths_of(mine.plugin_scopes.at("fs").deny));
  EXPECT_EQ(built.grants.size(), mine.grants.size());
  EXPECT_EQ(built.permission_catalogue, mine.permission_catalogue);
}

// The counts of the published catalogue, and the default sets' members.
TEST(GrantTables, CatalogueHoldsEveryPluginsPermissionsAndSets) {
  // One catalogue entry: how many permissions and permission sets it lists, and how many names its
  // default permission holds.
  struct Row {
    const char* key;
    size_t permissions;
    size_t sets;
    size_t defaults;
  };
  // Only fs has permission sets. core has no permissions of its own, and its default names the
  // nine core:*:default sets.
  const Row rows[] = {
      {"core", 0, 0, 9},           {"core:app", 32, 0, 8},   {"core:event", 8, 0, 4},
      {"core:image", 10, 0, 5},    {"core:menu", 44, 0, 22}, {"core:path", 16, 0, 8},
      {"core:resources", 2, 0, 1}, {"core:tray", 24, 0, 12}, {"core:webview", 36, 0, 4},
      {"core:window", 158, 0, 28}, {"dialog", 10, 0, 3},     {"fs", 136, 155, 3},
      {"process", 4, 0, 2},        {"updater", 8, 0, 4},
  };
  const json catalogue = config::resolved_access_rules().permission_catalogue;
  // Checking the size first means no catalogue key exists beyond these fourteen rows.
  ASSERT_EQ(catalogue.size(), std::size(rows));
  size_t permissions = 0, sets = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_TRUE(catalogue.contains(row.key));
    const json& entry = catalogue.at(row.key);
    EXPECT_EQ(entry.at("permissions").size(), row.permissions);
    EXPECT_EQ(entry.at("permission_sets").size(), row.sets);
    EXPECT_EQ(entry.at("default_permission").at("permissions").size(), row.defaults);
    EXPECT_EQ(entry.at("default_permission").at("description"), "");
    permissions += row.permissions;
    sets += row.sets;
  }
  // The rows add up to 488 permissions (158 of them in core:window and 136 in fs) and 155 sets,
  // all from fs. This guards the table against a miscounted row.
  EXPECT_EQ(permissions, 488u);
  EXPECT_EQ(sets, 155u);
  // Reads a default's member names in stored order, so the comparisons below check order as well
  // as content.
  const auto members = [&](const char* key) {
    return catalogue.at(key).at("default_permission").at("permissions").get<std::vector<std::string>>();
  };
  EXPECT_EQ(members("core"),
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(members("dialog"), (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(members("fs"), (std::vector<std::string>{"create-app-specific-dirs",
                                                     "read-app-specific-dirs-recursive", "deny-default"}));
  EXPECT_EQ(members("process"), (std::vector<std::string>{"allow-exit", "allow-restart"}));
  EXPECT_EQ(members("updater"), (std::vector<std::string>{"allow-check", "allow-download", "allow-install",
                                                          "allow-download-and-install"}));
}

// Every built-in, process and updater permission is an allow/deny pair for
// one command, named after it with hyphens; the dialog's ask and confirm
// allow its message command.
TEST(GrantTables, PairedPermissionsNameTheirCommand) {
  const json catalogue = config::resolved_access_rules().permission_catalogue;
  for (const auto& [key, entry] : catalogue.items()) {
    // fs permissions are left out of the one-command allow/deny pairing rule.
    if (key == "fs") continue;
    for (const json& p : entry.at("permissions")) {
      const std::string id = p.at("identifier");
      SCOPED_TRACE(key + " " + id);
      const bool allow = id.starts_with("allow-");
      ASSERT_TRUE(allow || id.starts_with("deny-"));
      // An allow permission lists its one command under "allow" and nothing under "deny". A deny
      // permission is the reverse.
      const json& list = p.at("commands").at(allow ? "allow" : "deny");
      ASSERT_EQ(list.size(), 1u);
      EXPECT_TRUE(p.at("commands").at(allow ? "deny" : "allow").empty());
      // Strips "allow-" (6 characters) or "deny-" (5), then turns hyphens into underscores, so
      // "deny-remove-at" gives "remove_at".
      std::string command = id.substr(allow ? 6 : 5);
      for (char& c : command) c = c == '-' ? '_' : c;
      // dialog's ask and confirm permissions both allow the message command, so the expected name
      // is swapped before comparing.
      if (key == "dialog" && (command == "ask" || command == "confirm")) command = "message";
      EXPECT_EQ(list[0], command);
    }
  }
}

}  // namespace
}  // namespace tindral::shell
