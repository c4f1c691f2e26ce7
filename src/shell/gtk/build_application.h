#ifndef TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_
#define TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_

#include <memory>

#include "base/result.h"
#include "shell/application.h"
#include "shell/gtk/gtk_event_loop.h"

namespace tindral::shell::gtk {

// Builds the application on GTK: creates the event loop (GTK on the calling
// thread), appends the shell's own plugins and initialises every plugin.
// Any failure is returned. Main thread.
Result<std::unique_ptr<Application>> build_application(ShellBuilder builder, ApplicationContext context,
                                                       const GtkShellOptions& options = {});

}  // namespace tindral::shell::gtk

#endif  // TINDRAL_SHELL_GTK_BUILD_APPLICATION_H_
