/*
 * Tests the desktop indirection and the OS-backed desktop. desktop() returns os_desktop() unless
 * set_desktop_for_testing installs a replacement, and passing nullptr restores the OS one. The OS
 * desktop refuses paths containing a nul byte, and when opening fails it reports the OS error
 * code.
 */
#include "platform/desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_desktop.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using ::testing::EndsWith;
using tindral::test_support::RecordingDesktop;
using tindral::test_support::TempFolder;
using tindral::test_support::text_of;

TEST(DesktopTest, ReplacementIsUsedUntilRestored) {
  EXPECT_EQ(&desktop(), &os_desktop());
  RecordingDesktop recorder;
  set_desktop_for_testing(&recorder);
  EXPECT_TRUE(desktop().open_document("a b.txt").ok());
  EXPECT_TRUE(desktop().reveal_in_file_manager("c.txt").ok());
  set_desktop_for_testing(nullptr);
  EXPECT_EQ(&desktop(), &os_desktop());
  // The recorder keeps the paths it was handed while installed, even after it is removed.
  EXPECT_EQ(recorder.opened(), std::vector<std::string>{"a b.txt"});
  EXPECT_EQ(recorder.revealed(), std::vector<std::string>{"c.txt"});
}

TEST(DesktopTest, PathWithNulIsRefused) {
  // The length is given explicitly so that the embedded nul and the bytes after it stay in the
  // string.
  const std::string path("C:\\a\0b.txt", 10);
  const Result<void> opened = os_desktop().open_document(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().text, "nul byte found in provided data");
  const Result<void> revealed = os_desktop().reveal_in_file_manager(path);
  ASSERT_FALSE(revealed.ok());
  EXPECT_EQ(revealed.error().text, "nul byte found in provided data");
}

TEST(DesktopTest, OpeningAMissingFileFailsWithTheOsError) {
  TempFolder temp;
  const Result<void> opened = os_desktop().open_document(text_of(temp / "no such file.txt"));
  ASSERT_FALSE(opened.ok());
  ASSERT_TRUE(opened.error().os_code.has_value()) << opened.error().text;
  // Code 2 is ENOENT on Linux and ERROR_FILE_NOT_FOUND on Windows, so the same number holds on
  // both.
  EXPECT_EQ(*opened.error().os_code, 2) << opened.error().text;
  EXPECT_THAT(opened.error().text, EndsWith(" (os error 2)"));
}

}  // namespace
}  // namespace tindral::platform
