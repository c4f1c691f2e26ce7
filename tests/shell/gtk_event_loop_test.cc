#include "shell/gtk/gtk_event_loop.h"

#include <thread>

#include <gtest/gtest.h>

namespace tindral::shell::gtk {
namespace {

TEST(GtkEventLoopDeathTest, RefusesAThreadOtherThanTheMainOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread other([] { (void)make_gtk_event_loop(GtkShellOptions{}); });
        other.join();
      },
      "the event loop must be created on the main thread");
}

}  // namespace
}  // namespace tindral::shell::gtk
