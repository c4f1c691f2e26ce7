#ifndef TINDRAL_LIB_AUTOMATION_H_
#define TINDRAL_LIB_AUTOMATION_H_

#include "shell/gtk/gtk_event_loop.h"

namespace tindral {

// run(), for the end-to-end tests' own launcher only, with the window layer's
// test options (driving by WebKitWebDriver, the web view's proxy). The
// shipped program calls run(), which sets none of them.
[[noreturn]] void run_with_test_options(const shell::gtk::GtkShellOptions& options);

}  // namespace tindral

#endif  // TINDRAL_LIB_AUTOMATION_H_
