#ifndef TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_
#define TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_

#include <memory>

#include "platform/result.h"
#include "shell/event_loop.h"

namespace tindral::shell::gtk {

struct GtkShellOptions {
  // Lets WebKitWebDriver drive the window. Only the test launcher sets it,
  // and only when started with its own argument; the shipped program never.
  bool allow_automation = false;
};

// Initialises GTK on the calling thread and returns the event loop and
// window layer over it. Fails when there is no display to connect to.
// REQUIRES: the process's main thread; called elsewhere it is fatal.
Result<std::unique_ptr<EventLoop>> make_gtk_event_loop(const GtkShellOptions& options);

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_GTK_EVENT_LOOP_H_
