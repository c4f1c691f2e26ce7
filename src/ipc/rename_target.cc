#include "ipc/rename_target.h"

#include "tindral/path_prefix.h"

namespace tindral::ipc {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string_view> folder_of(std::string_view path, platform::PathStyle style) {
  const PathPrefix prefix = parse_path_prefix(path, style);
  const bool verbatim = prefix.verbatim();
  auto separator = [&](char c) { return is_path_separator(c, style, verbatim); };

  // The prefix and the root separator stay with every folder. A UNC share
  // has its root implied.
  size_t base = prefix.length;
  if (base < path.size() && separator(path[base])) ++base;

  // Drops trailing separators and "." components, which add no component,
  // from the end of path[0, end); stops at `base`.
  auto trim = [&](size_t end) {
    while (end > base) {
      if (separator(path[end - 1])) {
        --end;
        continue;
      }
      const size_t start = [&] {
        size_t s = end;
        while (s > base && !separator(path[s - 1])) --s;
        return s;
      }();
      // A leading "." of a relative path is a component of its own.
      const bool leading = start == base && base == 0;
      if (end - start == 1 && path[start] == '.' && !leading) {
        end = start;
        continue;
      }
      break;
    }
    return end;
  };

  size_t end = trim(path.size());
  if (end == base) return std::nullopt;  // a root, a drive alone or nothing at all
  while (end > base && !separator(path[end - 1])) --end;
  end = trim(end);
  // A folder that is exactly the root keeps its separator ("C:\", "/").
  return path.substr(0, end == base ? base : end);
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("\\/") != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':' && is_ascii_letter(name[0])) return false;
  return true;
}

std::string rename_target(std::string_view folder, std::string_view name, platform::PathStyle style) {
  std::string target(folder);
  const PathPrefix prefix = parse_path_prefix(folder, style);
  const bool drive_alone = prefix.kind == PrefixKind::kDrive && prefix.length == folder.size();
  const bool ends_with_separator =
      !folder.empty() && is_path_separator(folder.back(), style, prefix.verbatim());
  if (!folder.empty() && !ends_with_separator && !drive_alone) {
    target.push_back(style == platform::PathStyle::kWindows ? '\\' : '/');
  }
  target += name;
  return target;
}

}  // namespace tindral::ipc
