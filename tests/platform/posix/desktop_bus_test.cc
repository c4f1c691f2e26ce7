// The Linux reveal goes over the session bus; pointing the bus address at
// nothing shows the failure text without touching a real desktop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/desktop.h"

namespace tindral::platform {
namespace {

using ::testing::HasSubstr;

TEST(DesktopBusTest, RevealFailsClearlyWhenNoBusAnswers) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tindral-test-bus", 1);
  const Result<void> revealed = os_desktop().reveal_in_file_manager("/tmp");
  ASSERT_FALSE(revealed.ok());
  EXPECT_THAT(revealed.error().text, HasSubstr("session bus"));
}

}  // namespace
}  // namespace tindral::platform
