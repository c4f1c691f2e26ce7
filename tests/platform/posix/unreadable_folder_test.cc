// A folder its reader may not open. The tests run as root in CI, and root
// reads everything, so the reads happen in a child that has given up root.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using tindral::test_support::TempFolder;
using tindral::test_support::text_of;

constexpr int kDenied = 13;  // EACCES

// In a child process: exit code 0 when both reads fail with EACCES.
[[noreturn]] void read_locked_as_nobody(const std::string& folder, const std::string& file) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  bool visited = false;
  const Result<void> listed = list_directory(folder, [&](const DirEntry&) { visited = true; });
  const Result<FileMetadata> metadata = file_metadata(file);
  const bool listing_denied = !listed.ok() && listed.error().os_code == kDenied && !visited;
  const bool metadata_denied = !metadata.ok() && metadata.error().os_code == kDenied;
  _exit(listing_denied && metadata_denied ? 0 : 1);
}

TEST(UnreadableFolderTest, ListingAndMetadataFailWithAccessDenied) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder temp;
  std::filesystem::create_directory(temp / "locked");
  temp.write("locked/inside.txt", "x");
  std::filesystem::permissions(temp / "locked", std::filesystem::perms::none);
  EXPECT_EXIT(read_locked_as_nobody(text_of(temp / "locked"), text_of(temp / "locked" / "inside.txt")),
              ::testing::ExitedWithCode(0), "");
  // Let the fixture remove it again.
  std::filesystem::permissions(temp / "locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace tindral::platform
