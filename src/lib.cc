#include "lib.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "config/context.h"
#include "config/embedded_assets.h"
#include "ipc/mod.h"
#include "lib_automation.h"
#include "platform/fatal.h"
#include "platform/system.h"
#include "shell/asset_set.h"
#include "shell/gtk/build_application.h"
#include "shell/plugins/plugins.h"
#include "shell/shell_builder.h"
#include "tindral/index_engine.h"

namespace tindral {
namespace {

constexpr size_t kContextStackSize = size_t{8} * 1024 * 1024;

// The debug description that follows the launch-failure text.
std::string debug_description(const Error& error) {
  std::string out = "Error { text: \"";
  for (char c : error.text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out += "\"";
  if (error.os_code) out += ", os_code: " + std::to_string(*error.os_code);
  return out + " }";
}

[[noreturn]] void run_shell(const shell::gtk::GtkShellOptions& options) {
  platform::install_fatal_handlers();

  // 1. The engine state, with an empty index.
  ipc::AppEngineState state{std::make_shared<IndexEngine>()};

  // 2. The builder draws the run's key.
  shell::ShellBuilder builder;

  // 3. The four plugins, in this order, each with its default options.
  builder.register_plugin(shell::make_dialog_plugin());
  builder.register_plugin(shell::make_fs_plugin());
  builder.register_plugin(shell::make_updater_plugin());
  builder.register_plugin(shell::make_process_plugin());

  // 4. The one piece of managed state.
  builder.manage_state(std::move(state));

  // 5. The one handler of the application's own commands.
  builder.set_command_handler(&ipc::command_handler);

  // 6. The context, on a thread of its own with a large reserved stack. The
  // main thread only waits for it.
  std::optional<shell::ApplicationContext> context;
  auto thread = platform::start_thread("generated context creation", kContextStackSize, [&context] {
    context.emplace(config::make_context(shell::AssetSet(config::embedded_assets())));
  });
  if (!thread.ok()) platform::fatal("unable to create thread with 8MiB stack: " + thread.error().text);
  thread->join();

  // 7. Build, with the shell's own plugins after the registered ones.
  auto app = shell::gtk::build_application(std::move(builder), std::move(*context),
                                           shell::make_builtin_plugins(), options);
  if (!app.ok()) platform::fatal("Failed to launch Tindral: " + debug_description(app.error()));

  // 8. The event loop; the process ends inside it.
  (*app)->run_event_loop();
}

}  // namespace

void run() { run_shell(shell::gtk::GtkShellOptions{}); }

void run_with_test_options(const shell::gtk::GtkShellOptions& options) { run_shell(options); }

}  // namespace tindral
