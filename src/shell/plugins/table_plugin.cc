/*
 * Argument readers and path converters shared by the built-in plugins. Each reader fails with a
 * text naming the key when the argument is absent or of the wrong kind, and a single bad element
 * fails the whole list. The path converters go through std::u8string, so the text is taken as
 * UTF-8 rather than the narrow native encoding, and it comes back as the same bytes.
 */
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {

namespace fs = std::filesystem;
using nlohmann::json;

Result<std::string> text(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string())
    return Error::plain(std::string("missing text argument `") + key + "`");
  return it->get<std::string>();
}

Result<std::vector<std::string>> texts(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_array())
    return Error::plain(std::string("missing list argument `") + key + "`");
  std::vector<std::string> out;
  for (const auto& v : *it) {
    if (!v.is_string()) return Error::plain(std::string("`") + key + "` must hold texts");
    out.push_back(v.get<std::string>());
  }
  return out;
}

Result<std::vector<uint8_t>> bytes(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_array())
    return Error::plain(std::string("missing byte list `") + key + "`");
  std::vector<uint8_t> out;
  out.reserve(it->size());
  for (const auto& b : *it) {
    // The signed read rejects -1 before the unsigned read below could wrap it; accepted values are
    // 0 to 255.
    if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
      return Error::plain(std::string("`") + key + "` must hold bytes");
    out.push_back(static_cast<uint8_t>(b.get<uint64_t>()));
  }
  return out;
}

fs::path to_path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string utf8_of(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

}  // namespace tindral::shell::builtin
