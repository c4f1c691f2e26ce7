#include "shell/application.h"

#include <cstdio>
#include <cstdlib>
#include <string>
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
// as no arguments. The value is moved out of `message`, not copied: a copy
// of nlohmann's values recurses once per level of nesting.
CallArguments take_arguments(nlohmann::json& message) {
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
  return args == message.end() ? nlohmann::json::object() : std::move(*args);
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The UTF-16 unit of the four hexadecimal digits at `at`, or -1.
long hex_unit(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  long unit = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    if (!is_hex_digit(c)) return -1;
    unit = unit * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return unit;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

enum class MessageShape { kReadable, kTooDeep };

// One pass over the message's JSON text before it is parsed:
// - Nesting deeper than kMaxMessageDepth is refused, so that no code behind
//   the parser (copies, comparisons, the plugins' readers) can be driven into
//   a stack overflow by the page.
// - A \u escape of an unpaired surrogate, which JSON.stringify writes for a
//   page string that holds one, becomes \ufffd: JavaScript strings are
//   UTF-16 and may hold such units, and the web platform turns each into
//   U+FFFD wherever a string becomes UTF-8 (TextEncoder, fetch, URLs). The
//   escape and its replacement have the same length, so `rewritten` is a
//   copy with the digits changed in place, made only when one is found.
// Anything else that is not JSON is left to the parser to refuse.
MessageShape scan_message(std::string_view text, std::string& rewritten, bool& changed) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        if (++depth > kMaxMessageDepth) return MessageShape::kTooDeep;
      } else if ((c == ']' || c == '}') && depth > 0) {
        --depth;
      }
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) continue;
    if (text[i + 1] != 'u') {
      ++i;  // a one-character escape, such as \\ or \"
      continue;
    }
    const long unit = hex_unit(text, i + 2);
    if (unit < 0) continue;
    if (is_high_surrogate(unit) && i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' &&
        is_low_surrogate(hex_unit(text, i + 8))) {
      i += 11;  // a pair: one character
      continue;
    }
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      if (!changed) {
        rewritten.assign(text);
        changed = true;
      }
      rewritten.replace(i + 2, 4, "fffd");
    }
    i += 5;
  }
  return MessageShape::kReadable;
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
  scripts.push_back(std::string(bridge_script()) + "(null);");
  for (const auto& plugin : plugins_.plugins()) {
    for (auto& s : plugin->page_scripts()) scripts.push_back(std::move(s));
  }
  return scripts;
}

std::string Application::bridge_world_script() const {
  return std::string(bridge_script()) + "(\"" + key_ + "\");";
}

void Application::create_windows() {
  for (const WindowConfig& window : context_.config.windows) {
    if (!window.create) continue;
    WindowParams params;
    params.config = &window;
    params.icon = context_.default_window_icon ? &*context_.default_window_icon : nullptr;
    params.url = page_url(window);
    params.scripts = page_scripts();
    params.bridge_script = bridge_world_script();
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
  std::string rewritten;
  bool changed = false;
  if (scan_message(message, rewritten, changed) == MessageShape::kTooDeep) {
    complete(Reply::failure("Call refused: malformed message: nested deeper than " +
                            std::to_string(kMaxMessageDepth) + " levels"));
    return;
  }
  nlohmann::json parsed = nlohmann::json::parse(changed ? std::string_view(rewritten) : message, nullptr,
                                                /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    complete(Reply::failure("Call refused: malformed message"));
    return;
  }
  auto key = parsed.find("key");
  if (key == parsed.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), key_)) {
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
  CommandCall call(command->get<std::string>(), take_arguments(parsed), std::move(origin), states_,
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
