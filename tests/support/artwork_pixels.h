#ifndef TINDRAL_TESTS_SUPPORT_ARTWORK_PIXELS_H_
#define TINDRAL_TESTS_SUPPORT_ARTWORK_PIXELS_H_

// Pixels of the committed artwork (icons/icon.svg as tools/make_icons.sh
// renders it) that every decoder must give back exactly. Red and blue differ
// in each opaque colour, so a pixel left in BGRA order does not match.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "platform/icon.h"

namespace tindral::test {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "(" << int{p.r} << ", " << int{p.g} << ", " << int{p.b} << ", " << int{p.a} << ")";
  }
};

inline constexpr Rgba kClear = {0, 0, 0, 0};
inline constexpr Rgba kBackground = {0x09, 0x09, 0x0b, 0xff};  // grey 950
inline constexpr Rgba kRing = {0x7d, 0x87, 0xff, 0xff};        // indigo 400
inline constexpr Rgba kHandle = {0x62, 0x5f, 0xff, 0xff};      // indigo 500

struct KnownPixel {
  const char* name;
  uint32_t x;
  uint32_t y;
  Rgba rgba;
};

// In the 32 x 32 image.
inline constexpr KnownPixel kKnownPixels32[] = {
    {"top-left corner, outside the rounded square", 0, 0, kClear},
    {"bottom-right corner", 31, 31, kClear},
    {"background near the top-right corner", 26, 4, kBackground},
    {"inside the lens", 16, 16, kBackground},
    {"top of the ring", 14, 6, kRing},
    {"the handle", 24, 24, kHandle},
};

inline Rgba pixel_at(const platform::WindowIcon& icon, uint32_t x, uint32_t y) {
  const size_t i = (static_cast<size_t>(y) * icon.width + x) * 4;
  return {icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2], icon.rgba[i + 3]};
}

// Checks the icon's own shape (size, byte count) and the pixels that hold at
// any size: a clear corner and the background three quarters across, a
// quarter down, which scaling leaves untouched.
inline void expect_artwork_at(const platform::WindowIcon& icon, uint32_t width, uint32_t height) {
  ASSERT_EQ(icon.width, width);
  ASSERT_EQ(icon.height, height);
  ASSERT_EQ(icon.rgba.size(), size_t{width} * height * 4);
  EXPECT_EQ(pixel_at(icon, 0, 0), kClear);
  EXPECT_EQ(pixel_at(icon, width * 3 / 4, height / 4), kBackground);
}

// Checks the 32 x 32 image, which every decoder gives without scaling, pixel
// by pixel against the known pixels, after its shape.
inline void expect_known_pixels_at_32(const platform::WindowIcon& icon) {
  expect_artwork_at(icon, 32, 32);
  // A wrong shape has been reported; reading pixels from it would run past its bytes.
  if (::testing::Test::HasFatalFailure()) return;
  for (const KnownPixel& p : kKnownPixels32) {
    EXPECT_EQ(pixel_at(icon, p.x, p.y), p.rgba) << p.name;
  }
}

}  // namespace tindral::test

#endif  // TINDRAL_TESTS_SUPPORT_ARTWORK_PIXELS_H_
