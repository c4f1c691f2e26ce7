/*
 * Classifies the start of a Windows-style path as one of the PrefixKind forms, recording how many
 * bytes the prefix covers and its server, share, drive letter or name as views into the input. The
 * most specific forms are tried first. Two leading separators lead to the verbatim forms
 * (backslashes only), then the device form, then a server and share. Otherwise a leading letter
 * and colon make a drive. Any other path, and every POSIX path, gets kNone with length zero.
 */
#include "tindral/path_prefix.h"

namespace tindral {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The component that starts `rest`, up to the next separator.
std::string_view next_component(std::string_view rest, bool verbatim) {
  size_t end = 0;
  while (end < rest.size() && !is_path_separator(rest[end], platform::PathStyle::kWindows, verbatim)) ++end;
  return rest.substr(0, end);
}

}  // namespace

PathPrefix parse_path_prefix(std::string_view path, platform::PathStyle style) {
  PathPrefix prefix;
  if (style == platform::PathStyle::kPosix) return prefix;
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
    // Windows takes "//server/share" for a share as well; only the verbatim
    // form must be spelled with backslashes.
    std::string_view rest = path.substr(2);
    if (path[0] == '\\' && path[1] == '\\' && rest.starts_with("?\\")) {
      rest = rest.substr(2);
      if (rest.starts_with("UNC\\")) {
        std::string_view after = rest.substr(4);
        prefix.kind = PrefixKind::kVerbatimUnc;
        prefix.first = next_component(after, /*verbatim=*/true);
        // Four bytes are for the leading backslashes and "?\", four for "UNC\". For
        // "\\?\UNC\srv\sh", first is "srv" and used becomes 11; the share is read past the
        // separator at 11, giving a length of 14. With nothing after the server, second stays
        // empty.
        size_t used = 4 + 4 + prefix.first.size();
        if (used < path.size()) {
          prefix.second = next_component(path.substr(used + 1), /*verbatim=*/true);
          used += 1 + prefix.second.size();
        }
        prefix.length = used;
        return prefix;
      }
      if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':' &&
          (rest.size() == 2 || rest[2] == '\\')) {
        prefix.kind = PrefixKind::kVerbatimDrive;
        prefix.first = rest.substr(0, 1);
        prefix.length = 6;
        return prefix;
      }
      prefix.kind = PrefixKind::kVerbatimName;
      prefix.first = next_component(rest, /*verbatim=*/true);
      prefix.length = 4 + prefix.first.size();
      return prefix;
    }
    if (rest.size() >= 2 && rest[0] == '.' && separator(rest[1])) {
      prefix.kind = PrefixKind::kDevice;
      prefix.first = next_component(rest.substr(2), /*verbatim=*/false);
      prefix.length = 4 + prefix.first.size();
      return prefix;
    }
    std::string_view server = next_component(rest, /*verbatim=*/false);
    // Both a server and a non-empty share are needed: "\\srv" or "\\srv\" falls through to kNone.
    if (!server.empty() && server.size() + 1 < rest.size()) {
      std::string_view share = next_component(rest.substr(server.size() + 1), /*verbatim=*/false);
      if (!share.empty()) {
        prefix.kind = PrefixKind::kUnc;
        prefix.first = server;
        prefix.second = share;
        prefix.length = 2 + server.size() + 1 + share.size();
        return prefix;
      }
    }
    return prefix;
  }
  // No separator has to follow, so "C:foo" also gets a two-byte drive prefix.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
    prefix.kind = PrefixKind::kDrive;
    prefix.first = path.substr(0, 1);
    prefix.length = 2;
  }
  return prefix;
}

}  // namespace tindral
