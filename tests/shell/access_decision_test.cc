// The shell's decision on plugin commands, with the tables built for this
// target.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/acl/resolved_access_rules.h"
#include "shell/access_rules.h"

namespace tindral::shell {
namespace {

// A call from window and webview "main" with the flag set, on the application's own scheme and
// host; the target's grants accept this origin.
CallOrigin own_page() { return {"main", "main", true, "tindral://localhost/index.html"}; }

// Same labels as own_page, but with the flag cleared and an outside URL; the rows expect this
// origin to be refused even for granted keys.
CallOrigin foreign_page() { return {"main", "main", false, "https://elsewhere.example/page.html"}; }

// Own page and flag set, but in the window "settings"; the target's grants name main only, so this
// origin is refused.
CallOrigin other_window() { return {"settings", "settings", true, "tindral://localhost/index.html"}; }

// The refusal text the decision returns, with the command key written back exactly as given.
std::string acl_text(const std::string& key) { return "Command " + key + " not allowed by ACL"; }

TEST(AccessDecision, GrantsOnlyWhatWindowMainsOwnPageWasGranted) {
  struct Row {
    const char* name;
    std::string key;
    CallOrigin origin;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {"fs read from main", "plugin:fs|read_file", own_page(), true},
      {"fs lines_next, two equal entries", "plugin:fs|read_text_file_lines_next", own_page(), true},
      {"process exit", "plugin:process|exit", own_page(), true},
      {"updater check", "plugin:updater|check", own_page(), true},
      {"dialog message for alert", "plugin:dialog|message", own_page(), true},
      {"tray is granted though no plugin has the name", "plugin:tray|new", own_page(), true},
      {"fs write has no key", "plugin:fs|write_file", own_page(), false},
      {"window setter has no key", "plugin:window|set_title", own_page(), false},
      {"foreign origin", "plugin:fs|read_file", foreign_page(), false},
      {"other window", "plugin:fs|read_file", other_window(), false},
      {"key must match exactly", "plugin:fs|read_file ", own_page(), false},
      {"no prefix match", "plugin:fs|read", own_page(), false},
      {"plugin name alone", "plugin:fs", own_page(), false},
  };
  // The generated rules for this target, so these rows follow whatever the build granted.
  const AccessRules rules = config::resolved_access_rules();
  for (const Row& row : rows) {
    Result<void> r = decide_plugin_command(rules, row.origin, row.key);
    EXPECT_EQ(r.ok(), row.allowed) << row.name;
    // Only a refusal that was expected has its text compared; an unexpected allowance has already
    // failed on the line above.
    if (!row.allowed && !r.ok()) {
      EXPECT_EQ(r.error().text, acl_text(row.key)) << row.name;
    }
  }
}

// The channel-fetch command is let through before any rule is consulted. A refusal matching every
// window, together with a foreign origin, still does not stop it.
TEST(AccessDecision, ChannelFetchIsNeverRefused) {
  AccessRules nothing;
  GrantEntry refuse_all;
  refuse_all.window_patterns = {"*"};
  // A refusal entry with window pattern "*" matches every window, so it would refuse any other
  // command.
  nothing.refusals[std::string(kChannelFetchCommand)] = {refuse_all};
  EXPECT_TRUE(decide_plugin_command(nothing, foreign_page(), kChannelFetchCommand).ok());
  EXPECT_TRUE(
      decide_plugin_command(config::resolved_access_rules(), other_window(), kChannelFetchCommand).ok());
}

// mkdir is both granted and refused for main, and the refusal wins. A remote entry needs both its
// URL pattern and its webview pattern to match.
TEST(AccessDecision, RefusalWinsOverGrantAndRemoteEntriesMatchTheirUrls) {
  AccessRules rules;
  GrantEntry local_main;
  local_main.window_patterns = {"main"};
  GrantEntry remote;
  remote.context = GrantEntry::Context::kRemote;
  remote.remote_url_patterns = {"https://*.trusted.example/*"};
  remote.webview_patterns = {"view-*"};
  rules.grants["plugin:fs|exists"] = {local_main, remote};
  rules.refusals["plugin:fs|mkdir"] = {local_main};
  rules.grants["plugin:fs|mkdir"] = {local_main};

  CallOrigin trusted{"other", "view-1", false, "https://docs.trusted.example/a"};
  CallOrigin untrusted_url{"other", "view-1", false, "https://trusted.example.evil/a"};
  // Right URL, but "panel" does not match "view-*", so the remote entry does not apply.
  CallOrigin wrong_view{"other", "panel", false, "https://docs.trusted.example/a"};
  // own_page is in window "main", so the local entry grants it with no URL check.
  EXPECT_TRUE(decide_plugin_command(rules, own_page(), "plugin:fs|exists").ok());
  EXPECT_TRUE(decide_plugin_command(rules, trusted, "plugin:fs|exists").ok());
  EXPECT_FALSE(decide_plugin_command(rules, untrusted_url, "plugin:fs|exists").ok());
  EXPECT_FALSE(decide_plugin_command(rules, wrong_view, "plugin:fs|exists").ok());
  Result<void> refused = decide_plugin_command(rules, own_page(), "plugin:fs|mkdir");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text, acl_text("plugin:fs|mkdir"));
}

// The name runs from after "plugin:" to the first bar, or to the end when there is no bar.
TEST(AccessDecision, PluginNameIsTheTextBeforeTheFirstBar) {
  EXPECT_EQ(plugin_name_of("plugin:tray|new"), "tray");
  EXPECT_EQ(plugin_name_of("plugin:fs|read|x"), "fs");
  EXPECT_EQ(plugin_name_of("plugin:fs"), "fs");
  EXPECT_EQ(plugin_not_found_text(plugin_name_of("plugin:tray|new")), "plugin tray not found");
}

TEST(WildcardMatch, StarsAndQuestionMarks) {
  struct Row {
    const char* pattern;
    const char* text;
    bool match;
  };
  // Some texts contain a literal '*' or '?', and a text character is matched as itself. The row
  // "*a*a*a*a*b" against twenty a's fails because no b is present.
  const Row rows[] = {
      {"main", "main", true},   {"main", "main2", false}, {"main", "mai", false},
      {"*", "", true},          {"*", "anything", true},  {"ma*", "main", true},
      {"*n", "main", true},     {"m?in", "main", true},   {"m?in", "min", false},
      {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"**", "x", true},
      {"", "", true},           {"", "x", false},         {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", false},
      {"*b", "*ab", true},      {"a*", "a*b", true},      {"*.secret", "*x.secret", true},
      {"?", "*", true},         {"a*c", "a*", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(wildcard_match(row.pattern, row.text), row.match) << row.pattern << " vs " << row.text;
  }
}

// The plain definition, by recursion over both texts: slow, but plainly right.
bool reference_match(std::string_view pattern, std::string_view text) {
  // An empty pattern matches only empty text. A star either matches nothing or takes one text
  // character and is tried again. '?' takes exactly one character, and any other pattern character
  // must equal the text character.
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*') {
    return reference_match(pattern.substr(1), text) ||
           (!text.empty() && reference_match(pattern, text.substr(1)));
  }
  if (text.empty() || (pattern[0] != '?' && pattern[0] != text[0])) return false;
  return reference_match(pattern.substr(1), text.substr(1));
}

TEST(WildcardMatch, AgreesWithThePlainDefinitionOnRandomCases) {
  // A small alphabet that holds the wildcards themselves, so that texts with
  // "*" and "?" in them come up often.
  std::mt19937 random(20261215);
  // An alphabet of four characters, including both wildcard signs, so they show up in patterns and
  // texts alike.
  const std::string alphabet = "ab*?";
  const auto draw = [&](size_t max_length) {
    // The length is drawn uniformly from 0 to max_length, and the 'a' fill is overwritten
    // character by character on the next line.
    std::string s(std::uniform_int_distribution<size_t>(0, max_length)(random), 'a');
    for (char& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    return s;
  };
  int mismatches = 0;
  // The fixed seed makes the 20000 cases the same on every run, and the loop stops after ten
  // mismatches to keep the output short.
  for (int i = 0; i < 20000 && mismatches < 10; ++i) {
    const std::string pattern = draw(6), text = draw(8);
    const bool expected = reference_match(pattern, text);
    if (wildcard_match(pattern, text) != expected) {
      ++mismatches;
      ADD_FAILURE() << "\"" << pattern << "\" vs \"" << text << "\": expected " << expected;
    }
  }
}

}  // namespace
}  // namespace tindral::shell
