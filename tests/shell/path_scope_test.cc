// The file-system scope of window "main": the application's folders, less the
// web view's own data, and nothing that climbs out of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "config/acl/resolved_access_rules.h"
#include "platform/path_style.h"
#include "shell/access_rules.h"
#include "support/temp_folder.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;

// True only when the platform's native path style is Windows; it chooses the separator, the web
// view folder name and which extra rows apply.
bool windows() { return platform::kNativePathStyle == platform::PathStyle::kWindows; }

using test_support::text_of;

// Builds a real folder tree in a temporary folder, so that link resolution and the existence of
// files affect each check, and pairs it with the shipped "fs" scope and a resolver for the app
// folder variables.
class PathScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is made canonical so that the normalised paths returned by the check, which follow
    // links, compare equal to the paths built here.
    root_ = fs::weakly_canonical(temp_.root());
    local_ = root_ / "local" / "app.id";
    // The web view keeps its data inside local data, so the scope has to refuse this one subfolder
    // of an allowed folder.
    webview_ = local_ / (windows() ? "EBWebView" : "webkitgtk");
    fs::create_directories(webview_ / "Default");
    fs::create_directories(root_ / "outside");
    touch(local_ / "notes.txt");
    touch(webview_ / "Default" / "Cookies");
    touch(root_ / "outside" / "secret.txt");
    // at() throws when the resolved rules have no "fs" entry, so SetUp fails instead of testing an
    // empty scope.
    scope_ = config::resolved_access_rules().plugin_scopes.at("fs");
    // Only $APPLOCALDATA's folder exists on disk; the other four map to folders that are never
    // created, so the allow rules must match paths that are not there yet. $APPLOG lies below
    // $APPDATA, and any other variable is an error, which the last test relies on.
    resolve_ = [this](const std::string& variable) -> Result<std::string> {
      if (variable == "$APPLOCALDATA") return text_of(local_);
      if (variable == "$APPDATA") return text_of(root_ / "data" / "app.id");
      if (variable == "$APPCONFIG") return text_of(root_ / "config" / "app.id");
      if (variable == "$APPCACHE") return text_of(root_ / "cache" / "app.id");
      if (variable == "$APPLOG") return text_of(root_ / "data" / "app.id" / "logs");
      return Error::plain("unknown variable " + variable);
    };
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  // Forwards to check_path_scope with the fixture's scope and resolver; on success the result
  // holds the normalised path.
  Result<std::string> check(const std::string& path) const {
    return check_path_scope(scope_, path, resolve_);
  }
  // Rows are built with the native separator, so each path is spelled the way the platform writes
  // it.
  std::string sep() const { return windows() ? "\\" : "/"; }

  test_support::TempFolder temp_;
  fs::path root_, local_, webview_;
  Scope scope_;
  PathVariableResolver resolve_;
};

TEST_F(PathScopeTest, AllowsTheAppFoldersAndRefusesWebViewDataAndEverythingElse) {
  const std::string local = text_of(local_);
  const std::string webview_name = windows() ? "EBWebView" : "webkitgtk";
  struct Row {
    std::string name;
    std::string path;
    bool allowed;
  };
  // "sibling with a shared prefix" shows that matching works by whole components:
  // ".../app.id-evil/x" starts with the text of ".../app.id" and is still refused. "dot-dot that
  // stays inside" passes through the web view name, but local/webkitgtk/../notes.txt normalises to
  // local/notes.txt and is allowed.
  std::vector<Row> rows = {
      {"file in local data", local + sep() + "notes.txt", true},
      {"the local data folder itself", local, true},
      {"a file not yet there", local + sep() + "new" + sep() + "file.bin", true},
      {"web view data file", local + sep() + webview_name + sep() + "Default" + sep() + "Cookies", false},
      {"web view data folder itself", local + sep() + webview_name, false},
      {"web view data not yet there", local + sep() + webview_name + sep() + "future", false},
      {"config folder", text_of(root_ / "config" / "app.id" / "settings.json"), true},
      {"log folder below data", text_of(root_ / "data" / "app.id" / "logs" / "a.log"), true},
      {"outside file", text_of(root_ / "outside" / "secret.txt"), false},
      {"parent of local data", text_of(local_.parent_path()), false},
      {"sibling with a shared prefix", local + "-evil" + sep() + "x", false},
      {"dot-dot climbs out", local + sep() + ".." + sep() + ".." + sep() + "outside" + sep() + "secret.txt",
       false},
      {"dot-dot deep climb", local + sep() + "a" + sep() + ".." + sep() + ".." + sep() + "x", false},
      {"dot-dot into web view data",
       local + sep() + "x" + sep() + ".." + sep() + webview_name + sep() + "Default", false},
      {"dot-dot that stays inside", local + sep() + webview_name + sep() + ".." + sep() + "notes.txt", true},
      {"single dots", local + sep() + "." + sep() + "notes.txt", true},
      {"relative path", "notes.txt", false},
      {"encoded separators form no absolute path", "%2Fetc%2Fpasswd", false},
      {"file URL is not a path", "file://" + local + "/notes.txt", false},
      {"empty", "", false},
      {"NUL inside", local + std::string(1, '\0') + "x", false},
  };
  // Windows rows cover spellings that reach the same file: a different letter case, a trailing
  // dot, forward slashes, the device-namespace prefix, and reserved device names.
  if (windows()) {
    rows.push_back({"drive root", "C:\\", false});
    rows.push_back({"drive-relative", "C:notes.txt", false});
    rows.push_back({"web view data in other case", local + "\\ebwebview\\Default\\Cookies", false});
    rows.push_back({"web view data with trailing dot", local + "\\EBWebView.\\Default\\Cookies", false});
    rows.push_back({"forward slashes", local + "/EBWebView/Default/Cookies", false});
    rows.push_back({"device path", "\\\\?\\" + local + "\\notes.txt", false});
    // Windows opens a device, not a file, for these names in any folder.
    for (const char* device :
         {"CON", "nul", "NUL.txt", "nul.tar.gz", "Aux", "COM1", "com9.log", "LPT1", "lpt0", "PRN", "CONIN$",
          "conout$", "NUL.", "nul ", "CON .txt", "COM1:", "LPT\xc2\xb9"}) {
      // Each reserved name sits directly in allowed local data, so only device-name matching
      // refuses it.
      rows.push_back({std::string("device name ") + device, local + "\\" + device, false});
    }
    rows.push_back({"device name as a folder", local + "\\con\\x.txt", false});
    rows.push_back({"device name below a new folder", local + "\\new\\aux.log", false});
    // Names that only begin like a device name are ordinary files and stay allowed.
    for (const char* name : {"console.txt", "null", "com10", "lpt", "auxiliary", "nul_", "conin"}) {
      rows.push_back({std::string("not a device name ") + name, local + "\\" + name, true});
    }
  } else {
    // On POSIX, repeated slashes must still collapse onto the denied web view folder.
    rows.push_back({"file system root", "/", false});
    rows.push_back({"system file", "/etc/passwd", false});
    rows.push_back({"double slashes", local + "//" + webview_name + "//Default", false});
  }
  // Every refusal must carry the "forbidden path" prefix.
  for (const Row& row : rows) {
    Result<std::string> r = check(row.path);
    EXPECT_EQ(r.ok(), row.allowed) << row.name << ": " << row.path;
    if (!r.ok()) {
      EXPECT_TRUE(r.error().text.starts_with("forbidden path")) << row.name << ": " << r.error().text;
    }
  }
}

TEST_F(PathScopeTest, ReturnsTheNormalisedPathAndKeepsEncodedDotsAsPlainNames) {
  // "sub" does not exist, yet local/sub/../notes.txt must normalise to local/notes.txt.
  Result<std::string> r = check(text_of(local_) + sep() + "sub" + sep() + ".." + sep() + "notes.txt");
  ASSERT_TRUE(r.ok());
  // The returned path is UTF-8 text, so u8path converts it back before it is compared with the
  // fixture's path.
  EXPECT_EQ(fs::path(fs::u8path(*r)), local_ / "notes.txt");
  // "%2F" is no separator here: the name stays one component inside the folder.
  Result<std::string> encoded = check(text_of(local_) + sep() + "..%2F..%2Foutside");
  ASSERT_TRUE(encoded.ok());
  // A parent equal to local data shows that "..%2F..%2Foutside" stayed one file name.
  EXPECT_EQ(fs::u8path(*encoded).parent_path(), local_);
}

TEST_F(PathScopeTest, LinksAreFollowedBeforeMatching) {
  std::error_code ec;
  // The link "escape" inside local data points to the folder outside; if links cannot be made, the
  // test is skipped.
  fs::create_directory_symlink(root_ / "outside", local_ / "escape", ec);
  if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
  fs::create_directory_symlink(webview_, local_ / "alias", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_FALSE(check(text_of(local_ / "escape" / "secret.txt")).ok());
  // "not-yet.txt" does not exist, so the check must follow the existing link in the path rather
  // than stop at the missing last name.
  EXPECT_FALSE(check(text_of(local_ / "escape" / "not-yet.txt")).ok());
  // A second name for the web view folder is still refused: the deny applies to where the path
  // leads, not to how it is spelled.
  EXPECT_FALSE(check(text_of(local_ / "alias" / "Default" / "Cookies")).ok());
  // A link that points back inside is fine.
  fs::create_directory_symlink(local_, root_ / "outside" / "back", ec);
  ASSERT_FALSE(ec) << ec.message();
  // The path is spelled outside the scope but leads into local data, so it is allowed.
  EXPECT_TRUE(check(text_of(root_ / "outside" / "back" / "notes.txt")).ok());
}

TEST_F(PathScopeTest, AnUnresolvableDenyRefusesAndAnUnresolvableAllowAllowsNothing) {
  Scope odd;
  // The only allow rule cannot be resolved, so it matches nothing and the path is refused.
  odd.allow = {{{"path", "$NOSUCH/**"}}};
  EXPECT_FALSE(check_path_scope(odd, text_of(local_ / "notes.txt"), resolve_).ok());
  odd.allow = {{{"path", "$APPLOCALDATA/**"}}};
  EXPECT_TRUE(check_path_scope(odd, text_of(local_ / "notes.txt"), resolve_).ok());
  odd.deny = {{{"path", "$NOSUCH/**"}}};
  // A deny that cannot be resolved refuses the path even though the allow rule matches it.
  EXPECT_FALSE(check_path_scope(odd, text_of(local_ / "notes.txt"), resolve_).ok());
}

}  // namespace
}  // namespace tindral::shell
