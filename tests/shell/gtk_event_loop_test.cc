/*
 * Checks that making the GTK event loop on any thread other than the main one ends the process
 * with the stated message, using the threadsafe death-test style.
 */
#include "shell/gtk/gtk_event_loop.h"

#include <gtest/gtest.h>

#include <thread>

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
