#include "tindral/path_text.h"

#include "platform/wtf8.h"
#include "tindral/path_prefix.h"
#include "tindral/unicode.h"

namespace tindral {

std::string_view file_name_bytes(std::string_view path, platform::PathStyle style) {
  const PathPrefix prefix = parse_path_prefix(path, style);
  const bool verbatim = prefix.verbatim();
  const std::string_view rest = path.substr(prefix.length);
  const bool has_root = !rest.empty() && is_path_separator(rest[0], style, verbatim);
  // Walk the components from the end: empty ones (repeated or trailing
  // separators) and "." never count, except a leading "." of a relative path
  // and any "." after a verbatim prefix, which are components but no names.
  size_t end = rest.size();
  while (end > 0) {
    while (end > 0 && is_path_separator(rest[end - 1], style, verbatim)) --end;
    size_t start = end;
    while (start > 0 && !is_path_separator(rest[start - 1], style, verbatim)) --start;
    const std::string_view component = rest.substr(start, end - start);
    if (component.empty()) return {};
    if (component == "..") return {};
    if (component == ".") {
      const bool first = start == 0 && prefix.kind == PrefixKind::kNone && !has_root;
      if (verbatim || first) return {};
      end = start;
      continue;
    }
    return component;
  }
  return {};
}

std::string_view extension_bytes(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string file_name_text(std::string_view path, platform::PathStyle style) {
  return platform::utf8_strict(file_name_bytes(path, style));
}

std::string extension_text(std::string_view path, platform::PathStyle style) {
  // The extension is converted on its own: a bad unit before the last dot
  // empties the name but not the extension.
  const std::string extension = platform::utf8_strict(extension_bytes(file_name_bytes(path, style)));
  if (extension.empty()) return extension;
  return to_lower(extension);
}

}  // namespace tindral
