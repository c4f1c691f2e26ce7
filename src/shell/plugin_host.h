#ifndef TINDRAL_SHELL_PLUGIN_HOST_H_
#define TINDRAL_SHELL_PLUGIN_HOST_H_

#include <functional>
#include <string>

#include "base/result.h"

namespace tindral::shell {

struct ApplicationContext;

// What the shell offers its plugins. Implemented by the built application;
// tests implement it with a fake.
class PluginHost {
 public:
  virtual ~PluginHost() = default;

  // The context the application was built with (identity, package
  // information, access rules, asset set). Lives as long as the host.
  virtual const ApplicationContext& context() const = 0;

  // The shell's path resolver: the per-user folder behind "$APPCONFIG",
  // "$APPDATA", "$APPLOCALDATA", "$APPCACHE" or "$APPLOG" (the platform's
  // folder joined with the identifier). Fails for any other name.
  virtual Result<std::string> resolve_path_variable(const std::string& variable) const = 0;

  // Ends the event loop; the process exits with `code`. Any thread.
  virtual void request_exit(int code) = 0;

  // Starts the program again with the same arguments, then exits. Any thread.
  virtual void request_restart() = 0;

  // Runs `work` on the main thread (the event loop). Any thread.
  virtual void post_to_main(std::function<void()> work) = 0;

  // The native handle of window "main" for parenting dialogs (a GtkWindow*
  // on Linux), or nullptr before the window exists. Main thread only.
  virtual void* main_window_handle() const = 0;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGIN_HOST_H_
