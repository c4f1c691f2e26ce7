#ifndef TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_
#define TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_

#include <memory>
#include <vector>

#include "base/result.h"
#include "shell/application.h"
#include "shell/gtk/gtk_event_loop.h"

namespace tindral::shell::gtk {

// Builds the application on GTK: creates the event loop (GTK on the calling
// thread), appends `builtin_plugins` (the shell's own, which the caller makes,
// so that the window needs nothing of the plugins it hosts) and initialises
// every plugin. Any failure is returned. Main thread.
Result<std::unique_ptr<Application>> build_application(ShellBuilder builder, ApplicationContext context,
                                                       std::vector<std::unique_ptr<Plugin>> builtin_plugins,
                                                       const GtkShellOptions& options = {});

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_
