#ifndef TINDRAL_SHELL_APPLICATION_H_
#define TINDRAL_SHELL_APPLICATION_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/application_context.h"
#include "shell/command_call.h"
#include "shell/event_loop.h"
#include "shell/plugin.h"
#include "shell/plugin_host.h"
#include "shell/plugin_registry.h"
#include "shell/shell_builder.h"

namespace tindral::shell {

// The built application: the context, the plugins (registered ones, then the
// shell's own), the managed state, the command handler and the event loop.
// Lives until the process ends.
class Application final : public PluginHost {
 public:
  ~Application() override;

  // Builds the application from `builder` and `context`: creates the event
  // loop through `make_loop`, appends `builtin_plugins` after the registered
  // ones, and initialises every plugin, in list order, with its entry of the
  // configuration's plugin settings. The first failure is returned.
  // Main thread.
  static Result<std::unique_ptr<Application>> build(
      ShellBuilder builder, ApplicationContext context,
      const std::function<Result<std::unique_ptr<EventLoop>>()>& make_loop,
      std::vector<std::unique_ptr<Plugin>> builtin_plugins);

  // Runs the event loop on the calling thread; at its first ready event
  // creates every configured window and loads its page. Returns the loop's
  // exit code. Main thread.
  int run_loop();

  // run_loop(), then ends the process with its code. Nothing is torn down.
  [[noreturn]] void run_event_loop();

  // One message from the bridge. Refuses it unless it comes from a page of
  // the application's own origin, is a JSON object nested at most
  // kMaxMessageDepth deep (a malformed message otherwise) and carries the
  // run's key; otherwise hands the call to the plugin path ("plugin:" names)
  // or the command handler. A \u escape of an unpaired surrogate reads as
  // U+FFFD. `complete` is called once, on the main thread. Main thread.
  void handle_page_message(std::string_view message, std::string_view page_url,
                           std::function<void(Reply)> complete);

  // The scripts injected into the top frame of every own page at document
  // start, where the page's own scripts run: the bridge's page side (it holds
  // no key), then each plugin's page scripts in list order.
  std::vector<std::string> page_scripts() const;

  // The bridge applied to the run's key, for the bridge's own script world
  // of the top frame of every own page, which page scripts cannot reach.
  std::string bridge_world_script() const;

  const PluginRegistry& plugins() const { return plugins_; }
  const std::string& key() const { return key_; }

  // PluginHost.
  const ApplicationContext& context() const override { return context_; }
  Result<std::string> resolve_path_variable(const std::string& variable) const override;
  void request_exit(int code) override;
  void request_restart() override;
  void post_to_main(std::function<void()> work) override;
  void* main_window_handle() const override;

 private:
  Application(ShellBuilder builder, ApplicationContext context);

  void create_windows();
  void route_plugin_call(CommandCall call);

  ApplicationContext context_;
  std::string key_;
  PluginRegistry plugins_;
  std::shared_ptr<StateRegistry> states_;
  CommandHandler handler_;
  std::unique_ptr<EventLoop> loop_;
};

// The deepest nesting of arrays and objects that a page message may have,
// the message's own object counting as one.
inline constexpr size_t kMaxMessageDepth = 128;

// The bridge script as embedded: a function expression of the key. Applied
// to null it is the page side; applied to the key, the side that holds the
// message channel.
std::string_view bridge_script();

// The URL of `window`'s page under the application's own origin.
std::string page_url(const WindowConfig& window);

// Whether `url` is a page of the application's own origin.
bool is_own_page(std::string_view url);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_APPLICATION_H_
