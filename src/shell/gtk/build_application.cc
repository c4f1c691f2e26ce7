/*
 * Builds the application on a GTK event loop and, for tests that ask for it, writes the run's key
 * to the named file.
 */
#include "shell/gtk/build_application.h"

#include <glib.h>

#include <string>
#include <utility>
#include <vector>

namespace tindral::shell::gtk {

Result<std::unique_ptr<Application>> build_application(ShellBuilder builder, ApplicationContext context,
                                                       std::vector<std::unique_ptr<Plugin>> builtin_plugins,
                                                       const GtkShellOptions& options) {
  // Copied before context is moved into build, because the loop factory reads it by reference when
  // build calls it.
  const std::string identifier = context.config.identifier;
  auto app = Application::build(
      std::move(builder), std::move(context),
      [&options, &identifier] { return make_gtk_event_loop(options, identifier); },
      std::move(builtin_plugins));
  if (app.ok() && !options.key_file_for_testing.empty()) {
    const std::string& key = (*app)->key();
    GError* error = nullptr;
    if (!g_file_set_contents(options.key_file_for_testing.c_str(), key.data(),
                             static_cast<gssize>(key.size()), &error)) {
      std::string text = error->message;
      g_error_free(error);
      // A key that cannot be written fails the whole build, and the built application is destroyed
      // along with app.
      return Error::plain("the key could not be written: " + text);
    }
  }
  return app;
}

}  // namespace tindral::shell::gtk
