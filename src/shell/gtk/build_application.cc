#include "shell/gtk/build_application.h"

#include <utility>

#include "shell/plugins/plugins.h"

namespace tindral::shell::gtk {

Result<std::unique_ptr<Application>> build_application(ShellBuilder builder, ApplicationContext context,
                                                       const GtkShellOptions& options) {
  return Application::build(
      std::move(builder), std::move(context), [&options] { return make_gtk_event_loop(options); },
      make_builtin_plugins());
}

}  // namespace tindral::shell::gtk
