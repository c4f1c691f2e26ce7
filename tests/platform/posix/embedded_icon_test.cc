// The Linux default window icon: the embedded 32 x 32 image, decoded at the
// size the display asks for.

#include "platform/posix/embedded_icon.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

// GoogleTest first: Xlib defines macros (None, Bool) that its headers use as names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include "support/artwork_pixels.h"

namespace tindral::platform::internal {
namespace {

TEST(EmbeddedIconTest, KnownPixelsAtItsOwnSize) {
  const std::optional<WindowIcon> icon = decode_embedded_icon({32, 32});
  ASSERT_TRUE(icon.has_value());
  test::expect_known_pixels_at_32(*icon);
}

TEST(EmbeddedIconTest, DecodesAtTheSizeAsked) {
  struct Row {
    const char* name;
    IconMetrics metrics;
    uint32_t width;
    uint32_t height;
  };
  const Row rows[] = {
      {"no size stated", {0, 0}, 32, 32},
      {"negative sizes", {-1, -64}, 32, 32},
      {"smaller", {16, 16}, 16, 16},
      {"larger", {64, 64}, 64, 64},
      {"not square, one side unstated", {48, 0}, 48, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<WindowIcon> icon = decode_embedded_icon(row.metrics);
    ASSERT_TRUE(icon.has_value());
    test::expect_artwork_at(*icon, row.width, row.height);
  }
}

TEST(EmbeddedIconTest, WithoutADisplayTheIconIs32) {
  std::optional<std::string> saved;
  if (const char* display = getenv("DISPLAY")) saved = display;
  unsetenv("DISPLAY");
  const IconMetrics metrics = display_icon_metrics();
  const std::optional<WindowIcon> icon = load_default_window_icon();
  if (saved) setenv("DISPLAY", saved->c_str(), 1);

  EXPECT_EQ(metrics.width, 0);
  EXPECT_EQ(metrics.height, 0);
  ASSERT_TRUE(icon.has_value());
  test::expect_artwork_at(*icon, 32, 32);
}

// A private X server for one test, on a display number it picks itself, so
// that tests running side by side never share one. DISPLAY points at it while
// it lives.
class XvfbDisplay {
 public:
  XvfbDisplay() {
    if (const char* display = getenv("DISPLAY")) saved_ = display;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", nullptr};
    // -noreset: without it the server wipes the root window's properties as
    // soon as the client that set them disconnects.
    const bool spawned =
        posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0;
    close(fds[1]);
    std::string number;
    char c;
    while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!spawned) pid_ = 0;
    if (number.empty()) return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ready_ = true;
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  ~XvfbDisplay() {
    if (saved_) {
      setenv("DISPLAY", saved_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }

 private:
  std::optional<std::string> saved_;
  pid_t pid_ = 0;
  bool ready_ = false;
};

TEST(EmbeddedIconTest, TakesTheWindowManagersPreferredSize) {
  XvfbDisplay xvfb;
  if (!xvfb.ready()) GTEST_SKIP() << "Xvfb could not be started";
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // Two ranges, as a window manager may state them; the first is preferred.
  XIconSize sizes[2] = {{16, 16, 48, 48, 16, 16}, {64, 64, 128, 128, 64, 64}};
  XSetIconSizes(display, DefaultRootWindow(display), sizes, 2);
  XCloseDisplay(display);

  const IconMetrics metrics = display_icon_metrics();
  EXPECT_EQ(metrics.width, 48);
  EXPECT_EQ(metrics.height, 48);
  const std::optional<WindowIcon> icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  test::expect_artwork_at(*icon, 48, 48);
}

TEST(EmbeddedIconTest, ADisplayThatStatesNoSizeGives32) {
  XvfbDisplay xvfb;
  if (!xvfb.ready()) GTEST_SKIP() << "Xvfb could not be started";
  const IconMetrics metrics = display_icon_metrics();
  EXPECT_EQ(metrics.width, 0);
  EXPECT_EQ(metrics.height, 0);
  const std::optional<WindowIcon> icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  test::expect_artwork_at(*icon, 32, 32);
}

}  // namespace
}  // namespace tindral::platform::internal
