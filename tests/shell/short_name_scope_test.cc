// Short (8.3) names against the file-system scope: Windows only, where the
// file system gives folders a second, short name.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "config/acl/resolved_access_rules.h"
#include "shell/access_rules.h"
#include "support/temp_folder.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;

using test_support::text_of;

// The short name the file system gives the last component of `p`; empty
// when it gives none.
std::string short_name_of(const fs::path& p) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = GetShortPathNameW(p.c_str(), buffer, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return "";
  const std::string name = text_of(fs::path(std::wstring(buffer, n)).filename());
  return name == text_of(p.filename()) ? "" : name;
}

class ShortNameScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::weakly_canonical(temp_.root());
    local_ = root_ / "local" / "app.id";
    fs::create_directories(local_ / "EBWebView" / "Default");
    fs::create_directories(local_ / "LongFolderName");
    std::ofstream(local_ / "EBWebView" / "Default" / "Cookies") << "x";
    std::ofstream(local_ / "LongFolderName" / "notes.txt") << "x";
    scope_ = config::resolved_access_rules().plugin_scopes.at("fs");
    resolve_ = [this](const std::string& variable) -> Result<std::string> {
      if (variable == "$APPLOCALDATA") return text_of(local_);
      return text_of(root_ / "other" / variable.substr(1));
    };
  }
  bool allowed(const std::string& path) const { return check_path_scope(scope_, path, resolve_).ok(); }

  test_support::TempFolder temp_;
  fs::path root_, local_;
  Scope scope_;
  PathVariableResolver resolve_;
};

TEST_F(ShortNameScopeTest, AShortNameMeetsTheRulesOfItsLongName) {
  const std::string webview = short_name_of(local_ / "EBWebView");
  const std::string allowed_folder = short_name_of(local_ / "LongFolderName");
  if (webview.empty() || allowed_folder.empty()) GTEST_SKIP() << "this file system gives no short names";
  const std::string local = text_of(local_);
  struct Row {
    std::string name;
    std::string path;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {"the cookie file by the web view folder's short name", local + "\\" + webview + "\\Default\\Cookies",
       false},
      {"the web view folder by its short name", local + "\\" + webview, false},
      {"a file not yet there below the short name", local + "\\" + webview + "\\new.txt", false},
      {"an allowed folder by its short name", local + "\\" + allowed_folder + "\\notes.txt", true},
      // A short name that names nothing yet could be the web view folder's
      // once that exists: below a denied folder's parent, it is refused.
      {"an unknown short name where the web view folder lives", local + "\\EBWE~ZZZ\\Default\\Cookies",
       false},
      {"an unknown short name deeper down", local + "\\LongFolderName\\NEWF~1\\x.txt", true},
      {"a tilde name that exists is its own long name", local + "\\LongFolderName\\notes.txt", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(allowed(row.path), row.allowed) << row.name << ": " << row.path;
  }
}

}  // namespace
}  // namespace tindral::shell
