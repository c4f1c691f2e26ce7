// A walk that meets a folder its reader may not list. The tests run as root
// in CI, and root lists everything, so the walk happens in a child that has
// given up root.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tindral/walk.h"

namespace tindral {
namespace {

using test_support::TempFolder;

// In a child process: exit code 0 when the walk gives exactly `expected`.
[[noreturn]] void walk_as_nobody(const std::string& root, const std::vector<std::string>& expected) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  _exit(collect_files(root).to_vector() == expected ? 0 : 1);
}

TEST(CollectFiles, PassesOverAFolderThatCannotBeListed) {
  // The walk may start threads: the child runs this test alone in a fresh
  // process rather than inherit a forked copy of them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder tree;
  tree.file("locked/secret.txt");
  tree.file("open/visible.txt");
  namespace fs = std::filesystem;
  fs::permissions(tree / "locked", fs::perms::none);
  EXPECT_EXIT(walk_as_nobody(tree.root_text(), {tree.path("open/visible.txt")}), ::testing::ExitedWithCode(0),
              "");
  // Let the fixture remove it again.
  fs::permissions(tree / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace tindral
