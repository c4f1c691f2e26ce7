#include "shell/gtk/build_application.h"

#include <string>
#include <utility>

#include "shell/plugins/plugins.h"

namespace tindral::shell::gtk {

Result<std::unique_ptr<Application>> build_application(ShellBuilder builder, ApplicationContext context,
                                                       const GtkShellOptions& options) {
  const std::string identifier = context.config.identifier;
  return Application::build(
      std::move(builder), std::move(context),
      [&options, &identifier] { return make_gtk_event_loop(options, identifier); }, make_builtin_plugins());
}

}  // namespace tindral::shell::gtk
