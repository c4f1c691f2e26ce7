#include "shell/application.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/fatal.h"
#include "shell/access_rules.h"
#include "shell/dispatch.h"

namespace tindral::shell {
namespace {

// Compares without an early exit, so the time taken says nothing about how
// much of a guessed key was right.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The arguments as the bridge encoded them: a byte buffer under "bytes", or
// a JSON value under "args". A buffer with a value that is not a byte reads
// as no arguments.
CallArguments read_arguments(const nlohmann::json& message) {
  auto bytes = message.find("bytes");
  if (bytes != message.end() && bytes->is_array()) {
    std::vector<uint8_t> out;
    out.reserve(bytes->size());
    for (const auto& b : *bytes) {
      if (!b.is_number_unsigned() || b.get<uint64_t>() > 255) return nlohmann::json();
      out.push_back(static_cast<uint8_t>(b.get<uint64_t>()));
    }
    return out;
  }
  auto args = message.find("args");
  return args == message.end() ? nlohmann::json::object() : *args;
}

}  // namespace

Application::Application(ShellBuilder builder, ApplicationContext context)
    : context_(std::move(context)),
      key_(std::move(builder.key_)),
      plugins_(std::move(builder.plugins_)),
      states_(std::move(builder.states_)),
      handler_(std::move(builder.handler_)) {}

Application::~Application() = default;

Result<std::unique_ptr<Application>> Application::build(
    ShellBuilder builder, ApplicationContext context,
    const std::function<Result<std::unique_ptr<EventLoop>>()>& make_loop,
    std::vector<std::unique_ptr<Plugin>> builtin_plugins) {
  std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context)));
  auto loop = make_loop();
  if (!loop.ok()) return Error::plain("failed to create the event loop: " + loop.error().text);
  app->loop_ = std::move(loop).value();

  for (auto& plugin : builtin_plugins) app->plugins_.add(std::move(plugin));

  for (const auto& plugin : app->plugins_.plugins()) {
    const auto& settings = app->context_.config.plugin_settings;
    auto entry = settings.find(std::string(plugin->name()));
    const nlohmann::json none;
    Result<void> ready = plugin->initialize(entry == settings.end() ? none : entry->second, *app);
    if (!ready.ok()) {
      return Error::plain("failed to initialize plugin `" + std::string(plugin->name()) +
                          "`: " + ready.error().text);
    }
  }
  return app;
}

int Application::run_loop() {
  return loop_->run([this] { create_windows(); });
}

void Application::run_event_loop() {
  const int code = run_loop();
  // The program saves nothing and tears nothing down: worker threads may
  // still hold state, so no destructor runs.
  std::fflush(nullptr);
  std::_Exit(code);
}

std::vector<std::string> Application::page_scripts() const {
  std::vector<std::string> scripts;
  scripts.push_back(std::string(bridge_script()) + "(\"" + key_ + "\");");
  for (const auto& plugin : plugins_.plugins()) {
    for (auto& s : plugin->page_scripts()) scripts.push_back(std::move(s));
  }
  return scripts;
}

void Application::create_windows() {
  for (const WindowConfig& window : context_.config.windows) {
    if (!window.create) continue;
    WindowParams params;
    params.config = &window;
    params.icon = context_.default_window_icon ? &*context_.default_window_icon : nullptr;
    params.url = page_url(window);
    params.scripts = page_scripts();
    params.assets = &context_.assets;
    params.on_message = [this](std::string_view message, std::string_view url,
                               std::function<void(Reply)> complete) {
      handle_page_message(message, url, std::move(complete));
    };
    Result<void> made = loop_->create_window(std::move(params));
    if (!made.ok()) {
      platform::fatal("failed to run setup: window `" + window.label +
                      "` could not be created: " + made.error().text);
    }
  }
}

void Application::handle_page_message(std::string_view message, std::string_view page_url,
                                      std::function<void(Reply)> complete) {
  // A foreign page learns nothing about the key: its calls are refused before
  // the key is looked at.
  if (!is_own_page(page_url)) {
    complete(Reply::failure("Call refused: the page is not the application's own"));
    return;
  }
  nlohmann::json parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  auto key = parsed.is_object() ? parsed.find("key") : parsed.end();
  if (!parsed.is_object() || key == parsed.end() || !key->is_string() ||
      !same_key(key->get_ref<const std::string&>(), key_)) {
    complete(Reply::failure("Call refused: invalid key"));
    return;
  }
  auto command = parsed.find("command");
  if (command == parsed.end() || !command->is_string()) {
    complete(Reply::failure("Call refused: no command name"));
    return;
  }

  CallOrigin origin;
  origin.window_label = "main";
  origin.webview_label = "main";
  origin.local = true;
  origin.url = std::string(page_url);

  // Replies may come from any thread; the page's call is completed on the
  // main thread.
  EventLoop* loop = loop_.get();
  Responder responder = [loop, complete](Reply reply) {
    loop->post([complete, reply = std::move(reply)]() mutable { complete(std::move(reply)); });
  };
  CommandCall call(command->get<std::string>(), read_arguments(parsed), std::move(origin), states_,
                   std::move(responder));
  dispatch(std::move(call), handler_, [this](CommandCall c) { route_plugin_call(std::move(c)); });
}

void Application::route_plugin_call(CommandCall call) {
  const std::string key = call.command();
  // Plugin commands run only where the grants allow them, for this page.
  Result<void> allowed = decide_plugin_command(context_.access_rules, call.origin(), key);
  if (!allowed.ok()) {
    call.reply(Reply::failure(allowed.error().text));
    return;
  }
  const std::string_view name = plugin_name_of(key);
  Plugin* plugin = plugins_.find(name);
  if (plugin == nullptr) {
    call.reply(Reply::failure(plugin_not_found_text(name)));
    return;
  }
  const size_t bar = key.find('|');
  const std::string_view command =
      bar == std::string::npos ? std::string_view() : std::string_view(key).substr(bar + 1);
  if (!plugin->handle(command, call) && !call.answered())
    call.reply(Reply::failure(command_not_found_text(key)));
}

Result<std::string> Application::resolve_path_variable(const std::string& variable) const {
  UserFolder kind;
  if (variable == "$APPCONFIG") {
    kind = UserFolder::kConfig;
  } else if (variable == "$APPDATA") {
    kind = UserFolder::kData;
  } else if (variable == "$APPLOCALDATA") {
    kind = UserFolder::kLocalData;
  } else if (variable == "$APPCACHE") {
    kind = UserFolder::kCache;
  } else if (variable == "$APPLOG") {
    kind = UserFolder::kLog;
  } else {
    return Error::plain("unknown path variable " + variable);
  }
  return loop_->app_folder(kind, context_.config.identifier);
}

void Application::request_exit(int code) { loop_->quit(code); }
void Application::request_restart() { loop_->restart(); }
void Application::post_to_main(std::function<void()> work) { loop_->post(std::move(work)); }
void* Application::main_window_handle() const { return loop_->main_window_handle(); }

std::string page_url(const WindowConfig& window) {
  std::string_view path = window.url;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(kAppOrigin) + "/" + std::string(path);
}

bool is_own_page(std::string_view url) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return url.starts_with(prefix);
}

}  // namespace tindral::shell
