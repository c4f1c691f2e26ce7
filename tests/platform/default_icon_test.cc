// The default window icon as the context gets it, on either system: made from
// the artwork at the size the system reports for icons (the test executable
// carries the same icon as the program).

#include <gtest/gtest.h>

#include <optional>

#include "platform/icon.h"
#include "support/artwork_pixels.h"

namespace tindral::platform {
namespace {

TEST(DefaultIconTest, IsTheArtworkAtTheSystemsSquareIconSize) {
  const std::optional<WindowIcon> icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, icon->height);
  test::expect_artwork_at(*icon, icon->width, icon->height);
}

}  // namespace
}  // namespace tindral::platform
