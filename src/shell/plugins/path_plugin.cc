// The shell's "path" plugin: path texts taken apart and put together, and
// the folders the page may ask for by name.
#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "shell/plugins/plugin_support.h"
#include "shell/plugins/table_plugin.h"

namespace tindral::shell::builtin {
namespace {

using nlohmann::json;

namespace fs = std::filesystem;

// The path without the trailing separator that lexical folding may leave.
std::string tidy(const fs::path& p) {
  // Folding is purely lexical: "a/./b/../c" becomes "a/c" without looking at the disk. Folding
  // "a/b/.." leaves "a/", so trailing separators are stripped. The size check keeps a lone "/",
  // and an empty result becomes ".".
  fs::path n = p.lexically_normal();
  std::string s = utf8_of(n);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "." : s;
}

// Every command works on path texts alone, except "resolve", which reads the current folder, and
// "resolve_directory", which asks the host or GLib for a folder.
class PathPlugin : public TablePlugin {
 public:
  PathPlugin() : TablePlugin("path") {
    add("basename", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      // A path ending in a separator has an empty last component, so "dir/" is refused.
      std::string name = utf8_of(to_path(*p).filename());
      if (name.empty()) return Error::plain("the path has no last component");
      Result<std::string> ext = text(a, "ext");
      // The suffix is cut only when something remains before it: "x.tar.gz" with ext ".gz" gives
      // "x.tar", but "a.gz" with ext "a.gz" stays whole.
      if (ext.ok() && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
        name.resize(name.size() - ext->size());
      }
      return json(name);
    });
    add("dirname", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      fs::path path = to_path(*p);
      // A path with no folder part, such as "file", has no parent. The root "/" is its own parent
      // and is refused as well.
      if (!path.has_parent_path() || path.parent_path() == path)
        return Error::plain("the path has no parent");
      return json(utf8_of(path.parent_path()));
    });
    add("extname", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      std::string ext = utf8_of(to_path(*p).extension());
      // The extension text includes its dot, so "a.txt" answers "txt"; no extension, or only a
      // dot, is an error.
      if (ext.size() < 2) return Error::plain("the path has no extension");
      return json(ext.substr(1));
    });
    add("is_absolute", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      return json(to_path(*p).is_absolute());
    });
    add("join", [](const json& a) -> Result<json> {
      Result<std::vector<std::string>> parts = texts(a, "paths");
      if (!parts.ok()) return parts.error();
      fs::path out;
      // Joining an absolute part discards everything before it: ["a", "/b", "c"] gives "/b/c".
      for (const auto& part : *parts) out /= to_path(part);
      return json(tidy(out));
    });
    add("normalize", [](const json& a) -> Result<json> {
      Result<std::string> p = text(a, "path");
      if (!p.ok()) return p.error();
      return json(tidy(to_path(*p)));
    });
    add("resolve", [](const json& a) -> Result<json> {
      Result<std::vector<std::string>> parts = texts(a, "paths");
      if (!parts.ok()) return parts.error();
      std::error_code ec;
      // Parts are joined onto the process's current folder and folded lexically; links are not
      // followed.
      fs::path out = fs::current_path(ec);
      if (ec) return Error::plain("the current folder is unknown: " + ec.message());
      for (const auto& part : *parts) out /= to_path(part);
      return json(tidy(out));
    });
    add("resolve_directory", [this](const json& a) -> Result<json> {
      Result<std::string> dir = text(a, "directory");
      if (!dir.ok()) return dir.error();
      Result<std::string> base = folder(*dir);
      if (!base.ok()) return base.error();
      Result<std::string> sub = text(a, "path");
      fs::path out = to_path(*base);
      // A missing or empty `path` answers the named folder itself.
      if (sub.ok() && !sub->empty()) out /= to_path(*sub);
      return json(tidy(out));
    });
  }

 private:
  // The App* names go through the host's path variables. The other names come from GLib, and
  // "Data" and "LocalData" give the same folder. A special folder that GLib does not know falls
  // through to the unknown-folder error.
  Result<std::string> folder(const std::string& name) const {
    static const std::map<std::string, std::string> kAppFolders = {{"AppConfig", "$APPCONFIG"},
                                                                   {"AppData", "$APPDATA"},
                                                                   {"AppLocalData", "$APPLOCALDATA"},
                                                                   {"AppCache", "$APPCACHE"},
                                                                   {"AppLog", "$APPLOG"}};
    if (auto it = kAppFolders.find(name); it != kAppFolders.end())
      return host().resolve_path_variable(it->second);
    if (name == "Home") return std::string(g_get_home_dir());
    if (name == "Temp") return std::string(g_get_tmp_dir());
    if (name == "Cache") return std::string(g_get_user_cache_dir());
    if (name == "Config") return std::string(g_get_user_config_dir());
    if (name == "Data" || name == "LocalData") return std::string(g_get_user_data_dir());
    static const std::map<std::string, GUserDirectory> kSpecial = {
        {"Desktop", G_USER_DIRECTORY_DESKTOP},    {"Document", G_USER_DIRECTORY_DOCUMENTS},
        {"Download", G_USER_DIRECTORY_DOWNLOAD},  {"Audio", G_USER_DIRECTORY_MUSIC},
        {"Picture", G_USER_DIRECTORY_PICTURES},   {"Public", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"Template", G_USER_DIRECTORY_TEMPLATES}, {"Video", G_USER_DIRECTORY_VIDEOS}};
    if (auto it = kSpecial.find(name); it != kSpecial.end()) {
      const gchar* dir = g_get_user_special_dir(it->second);
      if (dir != nullptr) return std::string(dir);
    }
    return Error::plain("unknown path: the folder " + name + " is not known here");
  }
};

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() { return std::make_unique<PathPlugin>(); }

}  // namespace tindral::shell::builtin
