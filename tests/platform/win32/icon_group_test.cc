// The default window icon's loader against the test executable's own
// resources: group 32512 (the program's icon) and the test-only group 200,
// whose colour pixels have no alpha.

#include "platform/win32/icon_group.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/artwork_pixels.h"

namespace tindral::platform::internal {
namespace {

using test::Rgba;

// Names the test-only icon group whose colour pixels carry no alpha, so the loader has to take
// each pixel's transparency from the mask.
constexpr uint16_t kMaskOnlyGroup = 200;  // tests/icons/mask_icon.rc
// A group number that the test executable's resources do not hold, used to reach the loader's
// not-found path.
constexpr uint16_t kMissingGroup = 201;

// Each side is asked for as a square, so a 20 x 20 request must come back scaled to exactly 20 x
// 20 and not snapped to a nearby stored size.
TEST(IconGroupTest, LoadsAtEverySize) {
  // The six sizes the group holds, and three it has to scale to.
  for (const int side : {16, 24, 32, 48, 64, 256, 20, 40, 128}) {
    // Tags any failure inside the loop with the side, because all nine sizes run in a single test.
    SCOPED_TRACE(side);
    // The loader returns nullopt when it can give no icon, so has_value is the only sign of
    // success.
    const std::optional<WindowIcon> icon = load_icon_group(kDefaultIconGroup, {side, side});
    ASSERT_TRUE(icon.has_value());
    // The requested side is passed as both the expected width and the expected height, so a scaled
    // result must match the request exactly.
    test::expect_artwork_at(*icon, static_cast<uint32_t>(side), static_cast<uint32_t>(side));
  }
}

// 32 x 32 is the single size whose known pixel values the support helper checks, to show the
// loader hands back RGBA byte order.
TEST(IconGroupTest, KnownPixelsComeOutAsRgba) {
  const std::optional<WindowIcon> icon = load_icon_group(kDefaultIconGroup, {32, 32});
  ASSERT_TRUE(icon.has_value());
  test::expect_known_pixels_at_32(*icon);
}

// Each axis is clamped on its own, so only the axis below 1 becomes 32 and the other one is kept.
TEST(IconGroupTest, AMetricBelowOneBecomes32) {
  struct Row {
    const char* name;
    IconMetrics metrics;
    uint32_t width;
    uint32_t height;
  };
  // Zero and negative values are both below 1, so both are replaced; with {0, 48} only the width
  // falls back, which gives 32 x 48.
  const Row rows[] = {
      {"both zero", {0, 0}, 32, 32},
      {"both negative", {-1, -48}, 32, 32},
      {"width zero", {0, 48}, 32, 48},
      {"height negative", {48, -1}, 48, 32},
  };
  // Every row is loaded from the default group, so the rows differ only in the metrics they pass.
  for (const Row& row : rows) {
    const std::optional<WindowIcon> icon = load_icon_group(kDefaultIconGroup, row.metrics);
    ASSERT_TRUE(icon.has_value()) << row.name;
    EXPECT_EQ(icon->width, row.width) << row.name;
    EXPECT_EQ(icon->height, row.height) << row.name;
    // The buffer holds four bytes per pixel with no padding; for {0, 48} that is 32 * 48 * 4 =
    // 6144 bytes.
    EXPECT_EQ(icon->rgba.size(), size_t{row.width} * row.height * 4) << row.name;
  }
}

// With no alpha in the colour data, each pixel's transparency has to come from the mask bitmap.
TEST(IconGroupTest, WithoutAlphaTheMaskGivesTheTransparency) {
  const std::optional<WindowIcon> icon = load_icon_group(kMaskOnlyGroup, {32, 32});
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->width, 32u);
  ASSERT_EQ(icon->height, 32u);
  // The mask is 0 (shows the colour) only in the top-left 16 x 16 quarter.
  int wrong = 0;
  // Every pixel of the 32 x 32 result is checked, so a mask that is shifted or flipped shows up as
  // wrong pixels.
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      const Rgba p = test::pixel_at(*icon, x, y);
      // The opaque region is x < 16 and y < 16, so pixel (15, 15) is opaque and pixels (16, 0) and
      // (0, 16) are transparent.
      const bool opaque = x < 16 && y < 16;
      // An opaque pixel must match its colour and full alpha exactly, while a transparent pixel is
      // judged on alpha alone, because its colour bytes carry no meaning.
      const bool right = opaque ? p == Rgba{0x10, 0x20, 0x30, 0xff} : p.a == 0;
      // Every wrong pixel is counted, but only the first five are reported, so one systematic
      // error does not flood the output with 1024 failures.
      if (!right && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p << ", wanted "
                      << (opaque ? "(16, 32, 48, 255)" : "alpha 0");
      }
    }
  }
  // This catches the wrong pixels that went unreported past the first five.
  EXPECT_EQ(wrong, 0);
}

// A group that does not exist counts as a normal outcome: the loader gives nullopt and writes
// nothing to either stream.
TEST(IconGroupTest, AMissingGroupGivesNoIconAndNoMessage) {
  // Both streams are captured before the call and read back after it, so any diagnostic the loader
  // prints would show up in out or err.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const std::optional<WindowIcon> icon = load_icon_group(kMissingGroup, {32, 32});
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(icon.has_value());
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

TEST(IconGroupTest, TheDefaultIconUsesTheSystemMetrics) {
  // The metrics are read through the same function the loader uses, so the expectation follows
  // whatever the machine running the tests reports.
  const IconMetrics metrics = system_icon_metrics();
  const std::optional<WindowIcon> icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  // The expected size repeats the rule from AMetricBelowOneBecomes32, in which a metric below 1
  // becomes 32.
  EXPECT_EQ(icon->width, static_cast<uint32_t>(metrics.width < 1 ? 32 : metrics.width));
  EXPECT_EQ(icon->height, static_cast<uint32_t>(metrics.height < 1 ? 32 : metrics.height));
}

}  // namespace
}  // namespace tindral::platform::internal
