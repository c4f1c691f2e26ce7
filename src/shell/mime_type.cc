/*
 * Maps a path to a media type from the extension after the last dot of its final component,
 * lowercasing ASCII letters and then searching the fixed table from its start. A name with no dot,
 * or an extension not in the table, gets "application/octet-stream". The returned views point into
 * string literals, so they stay valid after the call.
 */
#include "shell/mime_type.h"

#include <string>

namespace tindral::shell {
namespace {

struct Entry {
  std::string_view extension;
  std::string_view type;
};

// The kinds of file a page build emits.
constexpr Entry kTypes[] = {
    {"html", "text/html"},       {"htm", "text/html"},         {"js", "text/javascript"},
    {"mjs", "text/javascript"},  {"css", "text/css"},          {"json", "application/json"},
    {"map", "application/json"}, {"svg", "image/svg+xml"},     {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
    {"webp", "image/webp"},      {"ico", "image/x-icon"},      {"woff", "font/woff"},
    {"woff2", "font/woff2"},     {"ttf", "font/ttf"},          {"otf", "font/otf"},
    {"txt", "text/plain"},       {"wasm", "application/wasm"},
};

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  // Only the text after the last slash is searched for a dot, so "v1.2/README" has no extension
  // instead of "2/README".
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // Example: "img/Logo.PNG" gives "PNG", lowered to "png", which finds "image/png". A trailing dot
  // gives an empty extension, which matches no entry.
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const Entry& e : kTypes) {
    if (e.extension == extension) return e.type;
  }
  return "application/octet-stream";
}

}  // namespace tindral::shell
