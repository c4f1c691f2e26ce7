/*
 * Checks how ShellBuilder, PluginRegistry and Application fit together, with a FakeEventLoop
 * standing in for the real loop. It records created windows and posted tasks, and drain runs those
 * tasks. Building runs every plugin's initialisation in order and then the loop factory; the main
 * window is created only once the loop runs. A page message passes the key check, parsing, the
 * command check and the origin check before it reaches the command handler or, through the access
 * rules, a plugin. Every reply is completed through the loop, so tests drain before they look at
 * it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/access_rules.h"
#include "shell/application.h"
#include "shell/event_loop.h"
#include "shell/mime_type.h"
#include "shell/plugin_registry.h"
#include "shell/shell_builder.h"
#include "support/fake_event_loop.h"
#include "support/recording_plugin.h"

namespace tindral::shell {
namespace {

using nlohmann::json;

using tindral::test_support::FakeEventLoop;
using tindral::test_support::RecordingPlugin;

// A plugin that knows one command, "known".
std::unique_ptr<RecordingPlugin> plugin(std::string name, std::vector<std::string>* log,
                                        std::string tag = "") {
  // The plugin writes its initialisation and its handled commands to the shared log, and these
  // tests compare those lines as they are.
  auto out = std::make_unique<RecordingPlugin>(std::move(name), log, std::move(tag));
  out->known_commands = {"known"};
  // The answer is a JSON string literal, which the plugin-call test expects back as the reply
  // payload.
  out->answer = "\"from plugin\"";
  return out;
}

// Only the "beta" plugin gets settings, so every other plugin is initialised with null, as the
// init log shows.
ApplicationContext test_context() {
  ApplicationContext c;
  c.config.identifier = "com.example.test";
  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  c.config.windows.push_back(main);
  c.config.plugin_settings["beta"] = json{{"endpoints", json::array({"https://x/latest.json"})}};
  return c;
}

// app owns the loop once build has run; loop is a borrowed pointer into it and stays valid only
// while app lives.
struct Built {
  std::unique_ptr<Application> app;
  FakeEventLoop* loop = nullptr;
};

// Each call makes a new fake loop and keeps its address before handing it over, because the
// factory moves the loop out and can hand it over only once.
Built build(ShellBuilder builder, std::vector<std::unique_ptr<Plugin>> builtins = {},
            ApplicationContext context = test_context()) {
  Built out;
  auto loop = std::make_unique<FakeEventLoop>();
  out.loop = loop.get();
  auto app = Application::build(
      std::move(builder), std::move(context),
      [&loop]() -> Result<std::unique_ptr<EventLoop>> { return std::unique_ptr<EventLoop>(std::move(loop)); },
      std::move(builtins));
  // A failed build is reported with its error text, and the returned Built then has a null app,
  // which every caller asserts against.
  EXPECT_TRUE(app.ok()) << (app.ok() ? "" : app.error().text);
  if (app.ok()) out.app = std::move(app).value();
  return out;
}

// A key is 64 lowercase hex characters, and two builders draw different keys.
TEST(ShellBuilderTest, DrawsAFreshHexKeyPerBuilder) {
  ShellBuilder a, b;
  ASSERT_EQ(a.key().size(), 64u);
  EXPECT_EQ(a.key().find_first_not_of("0123456789abcdef"), std::string::npos) << a.key();
  EXPECT_NE(a.key(), b.key());
}

// Re-adding a name removes the earlier plugin and appends the new one, so "fs" moves from second
// place to last.
TEST(PluginRegistryTest, KeepsRegistrationOrderAndReplacesASameNamedPlugin) {
  std::vector<std::string> log;
  PluginRegistry r;
  r.add(plugin("dialog", &log));
  r.add(plugin("fs", &log));
  r.add(plugin("updater", &log));
  EXPECT_EQ(r.names(), (std::vector<std::string_view>{"dialog", "fs", "updater"}));

  // The earlier "fs" is dropped and the newcomer goes to the end.
  r.add(plugin("fs", &log, "#2"));
  EXPECT_EQ(r.names(), (std::vector<std::string_view>{"dialog", "updater", "fs"}));
  // The tag shows that find returns the newer plugin, not the one that was replaced.
  EXPECT_EQ(static_cast<RecordingPlugin*>(r.find("fs"))->tag, "#2");
  EXPECT_EQ(r.find("process"), nullptr);
}

// Builtins are appended after the registered plugins. Each plugin is initialised in that order
// with its entry from plugin_settings, or with null when it has none.
TEST(ApplicationBuildTest, AppendsBuiltinsAndInitialisesEveryPluginInOrderWithItsSettings) {
  std::vector<std::string> log;
  ShellBuilder builder;
  builder.register_plugin(plugin("alpha", &log));
  builder.register_plugin(plugin("beta", &log));
  std::vector<std::unique_ptr<Plugin>> builtins;
  builtins.push_back(plugin("path", &log));
  builtins.push_back(plugin("event", &log));
  Built b = build(std::move(builder), std::move(builtins));
  ASSERT_TRUE(b.app);

  EXPECT_EQ(b.app->plugins().names(), (std::vector<std::string_view>{"alpha", "beta", "path", "event"}));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "init alpha null",
                     R"(init beta {"endpoints":["https://x/latest.json"]})",
                     "init path null",
                     "init event null",
                 }));
}

// Initialisation stops at the first plugin that fails, so "process" is never initialised, and the
// error names the failing plugin.
TEST(ApplicationBuildTest, ReturnsThePluginsInitialisationFailure) {
  std::vector<std::string> log;
  ShellBuilder builder;
  auto bad = plugin("updater", &log);
  bad->fail_initialize = true;
  builder.register_plugin(std::move(bad));
  builder.register_plugin(plugin("process", &log));
  auto app = Application::build(
      std::move(builder), test_context(),
      [] { return Result<std::unique_ptr<EventLoop>>(std::make_unique<FakeEventLoop>()); }, {});
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().text, "failed to initialize plugin `updater`: bad settings");
  // The build stops at the first failure.
  EXPECT_EQ(log, (std::vector<std::string>{"init updater null"}));
}

// The factory's error is passed up under a fixed prefix, with no plugins involved.
TEST(ApplicationBuildTest, ReturnsTheEventLoopsFailure) {
  auto app =
      Application::build(ShellBuilder(), test_context(),
                         [] { return Result<std::unique_ptr<EventLoop>>(Error::plain("no display")); }, {});
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error().text, "failed to create the event loop: no display");
}

TEST(ApplicationRunTest, CreatesWindowMainAtTheFirstReadyEventWithTheBridgeFirst) {
  std::vector<std::string> log;
  ShellBuilder builder;
  const std::string key = builder.key();
  auto dialog = plugin("dialog", &log);
  dialog->scripts = {"window.alert = null;"};
  builder.register_plugin(std::move(dialog));
  ApplicationContext context = test_context();
  context.default_window_icon = platform::WindowIcon{{1, 2, 3, 4}, 1, 1};
  Built b = build(std::move(builder), {}, std::move(context));
  ASSERT_TRUE(b.app);

  EXPECT_TRUE(b.loop->windows.empty()) << "no window before the loop runs";
  // run_loop returns 0 here, since nothing asked for exit.
  EXPECT_EQ(b.app->run_loop(), 0);
  ASSERT_EQ(b.loop->windows.size(), 1u);
  const WindowParams& w = b.loop->windows[0];
  EXPECT_EQ(w.config->label, "main");
  EXPECT_EQ(w.url, "tindral://localhost/index.html");
  ASSERT_NE(w.icon, nullptr);
  EXPECT_EQ(w.icon->rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
  // The key goes only to the bridge's own world; the page's world gets the
  // bridge's page side, which holds none.
  EXPECT_EQ(w.bridge_script, std::string(bridge_script()) + "(\"" + key + "\");");
  ASSERT_EQ(w.scripts.size(), 2u);
  EXPECT_EQ(w.scripts[0], std::string(bridge_script()) + "(null);");
  EXPECT_EQ(w.scripts[1], "window.alert = null;");
  // No script that runs in the page's world may contain the key, since only the bridge's own world
  // receives it.
  for (const std::string& script : w.scripts) EXPECT_EQ(script.find(key), std::string::npos) << script;
  // The window points at the application's own asset set, which must live as long as the window
  // does.
  EXPECT_EQ(w.assets, &b.app->context().assets);
}

TEST(ApplicationRunTest, TheLoopsExitCodeIsTheResult) {
  Built b = build(ShellBuilder());
  ASSERT_TRUE(b.app);
  // The exit request is made before the loop runs, and run_loop still returns the requested code.
  b.app->request_exit(3);
  EXPECT_EQ(b.app->run_loop(), 3);
}

// Only the five $APP variables resolve, spelt exactly; a different name, case or missing "$"
// fails, and so does the empty string.
TEST(ApplicationHostTest, ResolvesTheFivePathVariablesOnly) {
  Built b = build(ShellBuilder());
  ASSERT_TRUE(b.app);
  auto config = b.app->resolve_path_variable("$APPCONFIG");
  ASSERT_TRUE(config.ok());
  // The identifier from test_context becomes the last part of the folder.
  EXPECT_EQ(*config, "/home/u/.config/com.example.test");
  for (const char* v : {"$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}) {
    EXPECT_TRUE(b.app->resolve_path_variable(v).ok()) << v;
  }
  for (const char* v : {"$HOME", "APPCONFIG", "$appconfig", ""}) {
    EXPECT_FALSE(b.app->resolve_path_variable(v).ok()) << v;
  }
}

// The page-side road: key, origin, then own commands to the handler and
// "plugin:" names to the plugins.
class PageMessageTest : public ::testing::Test {
 protected:
  // The handler accepts list_connected_drives and nothing else; for any other command it returns
  // false, which the page sees as "not found".
  void SetUp() override {
    ShellBuilder builder;
    key_ = builder.key();
    builder.register_plugin(plugin("dialog", &log_));
    builder.set_command_handler([this](CommandCall& call) {
      log_.push_back("handler " + call.command());
      if (call.command() != "list_connected_drives") return false;
      const auto* args = std::get_if<json>(&call.arguments());
      // seen_args_ records the arguments as JSON text, or "bytes" when the call carries a byte
      // buffer in place of JSON.
      seen_args_ = args ? args->dump() : "bytes";
      call.reply(Reply::success("[]"));
      return true;
    });
    built_ = build(std::move(builder));
    // Clears the init lines written during build, so each test sees only what its own calls
    // logged.
    log_.clear();  // only what the calls do
  }

  // Sends `message` from `url` and returns the completed reply.
  std::optional<Reply> send(const std::string& message,
                            const std::string& url = "tindral://localhost/index.html") {
    // Completion may come through tasks posted to the loop, so the reply is read only after drain.
    // nullopt means the call never completed, and a second completion fails the test.
    std::optional<Reply> out;
    built_.app->handle_page_message(message, url, [&out](Reply r) {
      EXPECT_FALSE(out.has_value()) << "completed twice";
      out = std::move(r);
    });
    built_.loop->drain();
    return out;
  }

  // A well-formed message with the run's real key, for tests that vary only the command, the
  // arguments or the URL.
  std::string call(const std::string& command, const json& args = json::object()) const {
    return json{{"key", key_}, {"command", command}, {"args", args}}.dump();
  }

  std::string key_;
  std::vector<std::string> log_;
  std::string seen_args_;
  Built built_;
};

TEST_F(PageMessageTest, RefusesCallsWithoutTheKeyOrFromForeignPages) {
  const std::string wrong_key = std::string(64, '0');
  struct Row {
    const char* name;
    std::string message;
    std::string url;
    std::string error;
  } rows[] = {
      {"wrong key", json{{"key", wrong_key}, {"command", "list_connected_drives"}}.dump(),
       "tindral://localhost/index.html", "Call refused: invalid key"},
      {"key one digit short", json{{"key", key_.substr(1)}, {"command", "list_connected_drives"}}.dump(),
       "tindral://localhost/index.html", "Call refused: invalid key"},
      {"no key", json{{"command", "list_connected_drives"}}.dump(), "tindral://localhost/index.html",
       "Call refused: invalid key"},
      {"key not a string", json{{"key", 1}, {"command", "list_connected_drives"}}.dump(),
       "tindral://localhost/index.html", "Call refused: invalid key"},
      {"not JSON", "{key:", "tindral://localhost/index.html", "Call refused: malformed message"},
      {"JSON but not an object", json::array({key_, "list_connected_drives"}).dump(),
       "tindral://localhost/index.html", "Call refused: malformed message"},
      {"not UTF-8", "{\"key\":\"" + key_ + "\",\"command\":\"list_connected_drives\",\"args\":\"\xff\"}",
       "tindral://localhost/index.html", "Call refused: malformed message"},
      {"no command", json{{"key", key_}}.dump(), "tindral://localhost/index.html",
       "Call refused: no command name"},
      {"foreign page with the right key", call("list_connected_drives"), "https://example.com/",
       "Call refused: the page is not the application's own"},
      {"look-alike host", call("list_connected_drives"), "tindral://localhost.example.com/index.html",
       "Call refused: the page is not the application's own"},
      {"data page", call("list_connected_drives"), "data:text/html,x",
       "Call refused: the page is not the application's own"},
  };
  for (const Row& row : rows) {
    auto reply = send(row.message, row.url);
    ASSERT_TRUE(reply.has_value()) << row.name;
    EXPECT_EQ(reply->kind, Reply::Kind::kFailure) << row.name;
    EXPECT_EQ(reply->payload, row.error) << row.name;
  }
  // The message, log_.front(), is evaluated only when the expectation fails, that is, only when
  // the log is not empty.
  EXPECT_TRUE(log_.empty()) << "a refused call reached " << log_.front();
}

// The key is the gate to every native call: a key that differs from the
// run's key in any one position, or only in its length, is refused.
TEST_F(PageMessageTest, EveryCharacterAndTheLengthOfTheKeyCount) {
  // The message carries no args field, so a correct key reaches the handler all the same, as the
  // final call shows.
  auto message = [](const std::string& key) {
    return json{{"key", key}, {"command", "list_connected_drives"}}.dump();
  };
  std::vector<std::pair<std::string, std::string>> keys = {
      {"the last character dropped", key_.substr(0, key_.size() - 1)},
      {"one character more", key_ + "0"},
      {"empty", ""},
      {"twice over", key_ + key_},
  };
  for (size_t i = 0; i < key_.size(); ++i) {
    std::string changed = key_;
    // Each position is changed to a different hex digit ('0' becomes '1', anything else becomes
    // '0'), which with 64 positions adds 64 single-character variants.
    changed[i] = changed[i] == '0' ? '1' : '0';
    keys.emplace_back("character " + std::to_string(i) + " changed", std::move(changed));
  }
  for (const auto& [name, key] : keys) {
    auto reply = send(message(key));
    ASSERT_TRUE(reply.has_value()) << name;
    EXPECT_EQ(reply->payload, "Call refused: invalid key") << name;
  }
  EXPECT_TRUE(log_.empty()) << "a refused call reached " << log_.front();
  // The unchanged key passes, which shows the refusals above came from the key and not from a
  // broken fixture.
  auto reply = send(message(key_));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->payload, "[]") << "the run's own key";
}

TEST_F(PageMessageTest, OwnCommandsReachTheHandlerWithTheirArguments) {
  auto reply = send(call("list_connected_drives", json{{"filePath", "/x"}}));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::Kind::kSuccess);
  EXPECT_EQ(reply->payload, "[]");
  // The handler sees the args object as sent, and its dump is compared byte for byte.
  EXPECT_EQ(seen_args_, R"({"filePath":"/x"})");
  EXPECT_EQ(log_, (std::vector<std::string>{"handler list_connected_drives"}));
}

// JSON.stringify writes a page string's unpaired surrogate as a \u escape,
// which is not valid JSON text for a UTF-8 parser; each reaches the command
// as U+FFFD, the way the web platform encodes such a string as UTF-8.
TEST_F(PageMessageTest, AnUnpairedSurrogateEscapeArrivesAsAReplacementCharacter) {
  struct Row {
    const char* name;
    std::string escaped;  // the argument's JSON string, quotes included
    std::string received;
  } rows[] = {
      {"a lone high surrogate, as JSON.stringify gives it", R"("\ud800x")", "\xEF\xBF\xBDx"},
      {"a lone low surrogate in capitals", R"("a\uDFFF")", "a\xEF\xBF\xBD"},
      {"a high surrogate before a letter's escape", R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {"a pair in the wrong order", R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a high surrogate at the end", R"("x\udbff")", "x\xEF\xBF\xBD"},
      {"a pair stays one character", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"an escaped backslash before u is no escape", R"("\\ud800")", "\\ud800"},
  };
  for (const Row& row : rows) {
    const std::string message =
        "{\"key\":\"" + key_ + "\",\"command\":\"list_connected_drives\",\"args\":{\"query\":" + row.escaped +
        ",\"other\":\"\\ud800\"}}";
    seen_args_.clear();
    auto reply = send(message);
    ASSERT_TRUE(reply.has_value()) << row.name;
    EXPECT_EQ(reply->kind, Reply::Kind::kSuccess) << row.name << ": " << reply->payload;
    EXPECT_EQ(seen_args_, json({{"other", "\xEF\xBF\xBD"}, {"query", row.received}}).dump()) << row.name;
  }
}

// Nested deeper than the limit, a message is refused before it is parsed:
// copying such arguments recursed once per level and overflowed the stack
// long before 200,000 levels.
TEST_F(PageMessageTest, ArgumentsNestedTooDeeplyAreRefusedAsMalformed) {
  // Builds args nested args_depth levels, alternating "[" and {"a": with the closers in reverse.
  // For depth 3 the args are [{"a":[1]}], and the outer message object adds one more level.
  auto nested = [this](size_t args_depth, std::string_view inner) {
    std::string message = "{\"key\":\"" + key_ + "\",\"command\":\"list_connected_drives\",\"args\":";
    for (size_t i = 0; i < args_depth; ++i) message += i % 2 == 0 ? "[" : "{\"a\":";
    message += inner;
    for (size_t i = args_depth; i > 0; --i) message += (i - 1) % 2 == 0 ? "]" : "}";
    return message + "}";
  };
  const std::string too_deep =
      "Call refused: malformed message: nested deeper than " + std::to_string(kMaxMessageDepth) + " levels";
  struct Row {
    const char* name;
    std::string message;
    std::string error;  // empty: reaches the handler
  } rows[] = {
      {"at the limit", nested(kMaxMessageDepth - 1, "1"), ""},
      {"brackets inside strings do not count", nested(kMaxMessageDepth - 1, R"("[[[{{{\"[[")"), ""},
      {"one level more", nested(kMaxMessageDepth, "1"), too_deep},
      {"200,000 levels", nested(200000, "1"), too_deep},
      {"200,000 unclosed levels", std::string(200000, '['), too_deep},
  };
  for (const Row& row : rows) {
    log_.clear();
    auto reply = send(row.message);
    ASSERT_TRUE(reply.has_value()) << row.name;
    if (row.error.empty()) {
      EXPECT_EQ(reply->kind, Reply::Kind::kSuccess) << row.name << ": " << reply->payload;
      EXPECT_EQ(log_, (std::vector<std::string>{"handler list_connected_drives"})) << row.name;
    } else {
      EXPECT_EQ(reply->kind, Reply::Kind::kFailure) << row.name;
      EXPECT_EQ(reply->payload, row.error) << row.name;
      EXPECT_TRUE(log_.empty()) << row.name;
    }
  }
}

TEST_F(PageMessageTest, AByteBufferArrivesAsRawBytes) {
  // The buffer is sent under "bytes" in place of "args", and reaches the handler as raw bytes, not
  // as JSON.
  auto reply = send(json{{"key", key_}, {"command", "list_connected_drives"}, {"bytes", {1, 2, 255}}}.dump());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(seen_args_, "bytes");
}

TEST_F(PageMessageTest, ACommandTheHandlerDeclinesIsNotFound) {
  // Names are compared exactly, so case and a trailing blank matter. An empty name gets "not
  // found", not "no command name", because the field is still present.
  for (const char* name : {"no_such_command", "List_connected_drives", "list_connected_drives ", ""}) {
    auto reply = send(call(name));
    ASSERT_TRUE(reply.has_value()) << name;
    EXPECT_EQ(reply->kind, Reply::Kind::kFailure) << name;
    EXPECT_EQ(reply->payload, "Command " + std::string(name) + " not found") << name;
  }
}

TEST_F(PageMessageTest, PluginCommandsNeverReachTheHandler) {
  // test_context grants nothing, so even a command the plugin knows is refused by the access
  // rules.
  auto reply = send(call("plugin:dialog|known"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::Kind::kFailure);
  EXPECT_EQ(reply->payload, "Command plugin:dialog|known not allowed by ACL");
  // rfind(prefix, 0) == 0 is a starts-with test, so no log line may begin with "handler".
  for (const std::string& entry : log_) EXPECT_NE(entry.rfind("handler", 0), 0u) << entry;
}

TEST(PluginCallTest, AGrantedCallReachesItsPluginAndNothingElseDoes) {
  std::vector<std::string> log;
  ShellBuilder builder;
  const std::string key = builder.key();
  builder.register_plugin(plugin("dialog", &log));
  builder.set_command_handler([&log](CommandCall& call) {
    log.push_back("handler " + call.command());
    return false;
  });
  ApplicationContext context = test_context();
  GrantEntry main_window;
  main_window.window_patterns = {"main"};
  // The missing plugin is granted too, so its row reaches the plugin lookup instead of stopping at
  // the access rules.
  for (const char* granted : {"plugin:dialog|known", "plugin:dialog|other", "plugin:missing|x"}) {
    context.access_rules.grants[granted] = {main_window};
  }
  Built b = build(std::move(builder), {}, std::move(context));
  ASSERT_TRUE(b.app);
  log.clear();

  struct Row {
    const char* name;
    const char* command;
    Reply::Kind kind;
    std::string payload;
    // Only a plugin that exists writes a "handle" line; the missing plugin and the command that
    // was not granted leave the log empty.
    std::vector<std::string> log;
  } rows[] = {
      {"granted and known",
       "plugin:dialog|known",
       Reply::Kind::kSuccess,
       "\"from plugin\"",
       {"handle dialog known"}},
      {"granted, the plugin does not know it",
       "plugin:dialog|other",
       Reply::Kind::kFailure,
       "Command plugin:dialog|other not found",
       {"handle dialog other"}},
      {"granted, no such plugin",
       "plugin:missing|x",
       Reply::Kind::kFailure,
       plugin_not_found_text("missing"),
       {}},
      {"not granted",
       "plugin:dialog|message",
       Reply::Kind::kFailure,
       "Command plugin:dialog|message not allowed by ACL",
       {}},
  };
  for (const Row& row : rows) {
    std::optional<Reply> out;
    b.app->handle_page_message(json{{"key", key}, {"command", row.command}, {"args", json::object()}}.dump(),
                               "tindral://localhost/index.html", [&out](Reply r) { out = std::move(r); });
    b.loop->drain();
    ASSERT_TRUE(out.has_value()) << row.name;
    EXPECT_EQ(out->kind, row.kind) << row.name;
    EXPECT_EQ(out->payload, row.payload) << row.name;
    EXPECT_EQ(log, row.log) << row.name;
    log.clear();
  }
}

TEST_F(PageMessageTest, AReplyFromAWorkerIsCompletedOnTheLoop) {
  ShellBuilder builder;
  const std::string key = builder.key();
  std::thread worker;
  builder.set_command_handler([&worker](CommandCall& call) {
    // The call is moved into the worker, so the handler can return true before any reply exists,
    // and the reply is given from another thread.
    worker = std::thread([c = std::move(call)]() mutable { c.reply(Reply::success("1")); });
    return true;
  });
  Built b = build(std::move(builder));
  std::optional<Reply> out;
  b.app->handle_page_message(json{{"key", key}, {"command", "search_files"}, {"args", json::object()}}.dump(),
                             "tindral://localhost/index.html", [&out](Reply r) { out = std::move(r); });
  worker.join();
  // A reply given off the loop is posted as a single task, and the page's callback runs only when
  // the loop drains.
  EXPECT_FALSE(out.has_value()) << "completed off the loop";
  ASSERT_EQ(b.loop->posted.size(), 1u);
  b.loop->drain();
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->payload, "1");
}

TEST(OwnPageTest, OnlyTheApplicationsOriginCounts) {
  struct Row {
    const char* name;
    const char* url;
    bool own;
  } rows[] = {
      {"the page", "tindral://localhost/index.html", true},
      {"an asset", "tindral://localhost/assets/index.js", true},
      {"no path", "tindral://localhost", false},
      {"other host", "tindral://other/index.html", false},
      {"user info", "tindral://localhost@evil/index.html", false},
      {"https", "https://localhost/index.html", false},
      {"empty", "", false},
  };
  // Only the tindral scheme with host exactly "localhost" and a path counts as the application's
  // own page. A missing path, a different host, user info or another scheme all fail.
  for (const Row& row : rows) EXPECT_EQ(is_own_page(row.url), row.own) << row.name;
}

TEST(MimeTypeTest, ByExtension) {
  struct Row {
    const char* path;
    const char* type;
  } rows[] = {
      {"/index.html", "text/html"},
      {"/assets/index-DUo3oedR.js", "text/javascript"},
      {"/assets/index-Cg7Jk-1K.css", "text/css"},
      {"/favicon.SVG", "image/svg+xml"},
      {"/font.woff2", "font/woff2"},
      {"/assets.d/README", "application/octet-stream"},
      {"/", "application/octet-stream"},
  };
  // The type follows the last extension without regard to case (".SVG" gives image/svg+xml). A dot
  // in a folder name is not an extension, and a path with no extension falls back to
  // application/octet-stream.
  for (const Row& row : rows) EXPECT_EQ(mime_type_for(row.path), row.type) << row.path;
}

}  // namespace
}  // namespace tindral::shell
