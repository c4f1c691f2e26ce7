/*
 * Checks the text and code that os_error and last_os_error produce. The text is the system's
 * message for a code, with its trailing line break and spaces removed, followed by " (os error
 * N)", and os_code holds N. The form is checked on every platform, but the exact C-library wording
 * is checked only off Windows. last_os_error reads whatever code the most recent failed call left,
 * so it must follow that call directly.
 */
#include "platform/os_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using ::testing::EndsWith;
using ::testing::Not;
using tindral::test_support::native_is_windows;

TEST(OsErrorTest, MessageThenCodeInParentheses) {
  // ENOENT and ERROR_FILE_NOT_FOUND share the number; ERROR_ACCESS_DENIED is 5
  // and so is EIO.
  for (const int64_t code : {2, 5, 17}) {
    const Error error = os_error(code);
    ASSERT_TRUE(error.os_code.has_value());
    EXPECT_EQ(*error.os_code, code);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    ASSERT_THAT(error.text, EndsWith(suffix));
    // Strips the suffix checked above; for code 2 on Linux this leaves "No such file or
    // directory".
    const std::string message = error.text.substr(0, error.text.size() - suffix.size());
    EXPECT_FALSE(message.empty()) << code;
    // The system's line break is not part of the message.
    EXPECT_THAT(message, Not(EndsWith("\n"))) << code;
    EXPECT_THAT(message, Not(EndsWith("\r"))) << code;
    EXPECT_THAT(message, Not(EndsWith(" "))) << code;
  }
}

TEST(OsErrorTest, LinuxWordingIsTheCLibrarys) {
  if (native_is_windows()) GTEST_SKIP() << "Windows' (and Wine's) wording differs; the form is tested above";
  EXPECT_EQ(os_error(2).text, "No such file or directory (os error 2)");
}

TEST(OsErrorTest, UnknownCodeStillHasTheForm) {
  const Error error = os_error(987654);
  EXPECT_THAT(error.text, EndsWith(" (os error 987654)"));
  // Even an unknown code must come with some message before the suffix.
  EXPECT_GT(error.text.size(), std::string(" (os error 987654)").size());
}

TEST(OsErrorTest, LastOsErrorReadsTheFailedCall) {
  ASSERT_FALSE(file_metadata("/this/path/does/not/exist/at/all.txt").ok());
  // The failed call above left its code behind.
  const Error error = last_os_error();
  ASSERT_TRUE(error.os_code.has_value());
  EXPECT_TRUE(*error.os_code == 2 || *error.os_code == 3) << error.text;
}

}  // namespace
}  // namespace tindral::platform
