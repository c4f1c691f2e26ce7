#include "shell/access_rules.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/opened_entry.h"
#include "platform/path_style.h"

namespace tindral::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

bool context_matches(const GrantEntry& entry, const CallOrigin& origin) {
  if (entry.context == GrantEntry::Context::kLocal) return origin.local;
  if (origin.local) return false;
  for (const std::string& pattern : entry.remote_url_patterns) {
    if (wildcard_match(pattern, origin.url)) return true;
  }
  return false;
}

bool label_matches(const GrantEntry& entry, const CallOrigin& origin) {
  for (const std::string& pattern : entry.webview_patterns) {
    if (wildcard_match(pattern, origin.webview_label)) return true;
  }
  for (const std::string& pattern : entry.window_patterns) {
    if (wildcard_match(pattern, origin.window_label)) return true;
  }
  return false;
}

bool any_entry_matches(const std::map<std::string, std::vector<GrantEntry>>& table, std::string_view key,
                       const CallOrigin& origin, bool need_label) {
  auto it = table.find(std::string(key));
  if (it == table.end()) return false;
  for (const GrantEntry& entry : it->second) {
    if (context_matches(entry, origin) && (!need_label || label_matches(entry, origin))) return true;
  }
  return false;
}

// --- paths ---------------------------------------------------------------

bool windows_style() { return platform::kNativePathStyle == platform::PathStyle::kWindows; }

std::filesystem::path to_fs_path(std::string_view utf8) {
  std::u8string u(utf8.size(), u8'\0');
  for (size_t i = 0; i < utf8.size(); ++i) u[i] = static_cast<char8_t>(utf8[i]);
  return std::filesystem::path(u);
}

std::string from_fs_path(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  std::string out(u.size(), '\0');
  for (size_t i = 0; i < u.size(); ++i) out[i] = static_cast<char>(u[i]);
  return out;
}

bool is_separator(char c) { return c == '/' || (windows_style() && c == '\\'); }

// Absolute, links of the existing part resolved, "." and ".." folded.
Result<std::string> normalise(std::string_view path) {
  if (path.empty()) return Error::plain("the path is empty");
  if (path.find('\0') != std::string_view::npos) return Error::plain("the path holds a NUL character");
  // Device and verbatim forms ("\\?\", "\\.\") name things the folder rules
  // do not describe.
  if (windows_style() && path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) &&
      (path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
    return Error::plain("device paths are not accepted");
  }
  const std::filesystem::path p = to_fs_path(path);
  if (!p.is_absolute()) return Error::plain("the path is not absolute");
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
  if (ec) return Error::plain("the path cannot be resolved: " + ec.message());
  return from_fs_path(canonical.lexically_normal());
}

// A normalised path with its short (8.3) names expanded, so that a folder's
// short name matches the rules its long name does. `unexpanded` counts the
// trailing components that name nothing yet; a short name among them could
// stand for a folder that does exist later.
struct ExpandedPath {
  std::string path;
  std::vector<std::string> unexpanded;
};

std::vector<std::string> components(std::string_view path);

Result<ExpandedPath> normalise_and_expand(std::string_view path) {
  Result<std::string> normal = normalise(path);
  if (!normal.ok()) return normal.error();
  Result<platform::LongPath> expanded = platform::expand_short_names(*normal);
  if (!expanded.ok()) return Error::plain("the path cannot be resolved: " + expanded.error().text);
  Result<std::string> again = normalise(expanded->path);
  if (!again.ok()) return again.error();
  return ExpandedPath{*again, components(std::string_view(expanded->path).substr(expanded->existing_size))};
}

// A short name as Windows makes them holds a "~" ("PROGRA~1", "EBWE~PBN").
bool may_be_short_name(std::string_view component) { return component.find('~') != std::string_view::npos; }

// The names Windows gives its devices in every folder: "NUL", "nul.txt",
// "Con .log" and "COM1:" all open a device, not a file. `component` comes
// from components(): lower case, trailing dots and spaces gone.
bool is_device_name(std::string_view component) {
  std::string_view base = component.substr(0, component.find_first_of(".:"));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::string_view kNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (std::string_view name : kNames) {
    if (base == name) return true;
  }
  if (base.size() >= 4 && (base.starts_with("com") || base.starts_with("lpt"))) {
    const std::string_view digit = base.substr(3);
    // 0 to 9, and the superscripts one to three (UTF-8), which Windows takes
    // as the same ports.
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
    if (digit == "\xc2\xb9" || digit == "\xc2\xb2" || digit == "\xc2\xb3") return true;
  }
  return false;
}

// Path components, without empty ones; on Windows folded to ASCII lower case
// and stripped of the trailing dots and spaces that the file system ignores.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    std::string part(path.substr(start, i - start));
    start = i + 1;
    if (windows_style()) {
      for (char& c : part) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
      if (part != "." && part != "..") {
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
      }
    }
    if (!part.empty()) out.push_back(std::move(part));
  }
  return out;
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Components of the path from `unknown_from` on may stand for any name (a
// short name that cannot be expanded yet): for a deny pattern they match
// any pattern component.
bool match_components(const std::vector<std::string>& pattern, size_t pi,
                      const std::vector<std::string>& path, size_t ti,
                      size_t unknown_from = std::numeric_limits<size_t>::max()) {
  while (pi < pattern.size()) {
    if (pattern[pi] == "**") {
      for (size_t skip = ti; skip <= path.size(); ++skip) {
        if (match_components(pattern, pi + 1, path, skip, unknown_from)) return true;
      }
      return false;
    }
    if (ti >= path.size()) return false;
    const bool unknown = ti >= unknown_from && may_be_short_name(path[ti]);
    if (!unknown && !wildcard_match(pattern[pi], path[ti])) return false;
    ++pi;
    ++ti;
  }
  return ti == path.size();
}

// A pattern as components: its variable resolved, and its literal leading
// folders normalised like the paths they are matched against.
Result<std::vector<std::string>> pattern_components(const nlohmann::json& value,
                                                    const PathVariableResolver& resolve) {
  if (!value.is_object() || !value.contains("path") || !value["path"].is_string()) {
    return Error::plain("a scope value has no path pattern");
  }
  std::string pattern = value["path"].get<std::string>();
  if (pattern.starts_with("$")) {
    size_t end = 1;
    while (end < pattern.size() && !is_separator(pattern[end])) ++end;
    Result<std::string> folder = resolve(pattern.substr(0, end));
    if (!folder.ok()) return folder.error();
    pattern = *folder + "/" + pattern.substr(end);
  }
  // Split at the first component holding a wildcard.
  std::string literal;
  std::string rest;
  size_t start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && !is_separator(pattern[i])) continue;
    if (has_wildcard(std::string_view(pattern).substr(start, i - start))) {
      literal = pattern.substr(0, start);
      rest = pattern.substr(start);
      break;
    }
    start = i + 1;
    if (i == pattern.size()) literal = pattern;
  }
  Result<std::string> base = normalise(literal);
  if (!base.ok()) return base.error();
  std::vector<std::string> parts = components(*base);
  for (auto& c : components(rest)) parts.push_back(std::move(c));
  return parts;
}

}  // namespace

Result<void> decide_plugin_command(const AccessRules& rules, const CallOrigin& origin, std::string_view key) {
  if (key == kChannelFetchCommand) return {};
  const bool refused = any_entry_matches(rules.refusals, key, origin, /*need_label=*/false);
  if (refused || !any_entry_matches(rules.grants, key, origin, /*need_label=*/true)) {
    return Error::plain("Command " + std::string(key) + " not allowed by ACL");
  }
  return {};
}

std::string_view plugin_name_of(std::string_view key) {
  if (key.starts_with(kPluginPrefix)) key.remove_prefix(kPluginPrefix.size());
  return key.substr(0, key.find('|'));
}

std::string plugin_not_found_text(std::string_view name) {
  return "plugin " + std::string(name) + " not found";
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear in practice, and no
  // pattern can make it recurse deeply.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // A "*" in the pattern is always a wildcard, also where the text holds a
    // "*" of its own: taken as a literal it would give up the backtrack point.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<std::string> check_path_scope(const Scope& scope, std::string_view path,
                                     const PathVariableResolver& resolve) {
  Result<ExpandedPath> normal = normalise_and_expand(path);
  if (!normal.ok()) return Error::plain("forbidden path: " + std::string(path) + ": " + normal.error().text);
  const std::vector<std::string> parts = components(normal->path);
  if (windows_style()) {
    // Checked on the path as given as well: resolving may turn a device name
    // into a form of its own.
    for (const std::vector<std::string>& each : {components(path), parts}) {
      for (const std::string& part : each) {
        if (is_device_name(part))
          return Error::plain("forbidden path: " + std::string(path) + ": a device name");
      }
    }
  }
  const size_t unknown_from = parts.size() - std::min(parts.size(), normal->unexpanded.size());
  const auto matches = [&](const nlohmann::json& value, bool deny) {
    Result<std::vector<std::string>> pattern = pattern_components(value, resolve);
    // A pattern that cannot be resolved names nothing: it allows nothing,
    // and as a deny it refuses everything rather than nothing.
    if (!pattern.ok()) return std::optional<bool>();
    return std::optional<bool>(
        match_components(*pattern, 0, parts, 0, deny ? unknown_from : std::numeric_limits<size_t>::max()));
  };
  for (const nlohmann::json& value : scope.deny) {
    std::optional<bool> hit = matches(value, /*deny=*/true);
    if (!hit || *hit) return Error::plain("forbidden path: " + std::string(path));
  }
  for (const nlohmann::json& value : scope.allow) {
    std::optional<bool> hit = matches(value, /*deny=*/false);
    if (hit && *hit) return normal->path;
  }
  return Error::plain("forbidden path: " + std::string(path));
}

}  // namespace tindral::shell
