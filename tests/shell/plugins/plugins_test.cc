// The registered and built-in plugins behind a fake host: what each command
// answers, and which commands answer that this shell does not offer them.
#include "shell/plugins/plugins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include "support/command_call.h"
#include "support/fake_plugin_host.h"

namespace tindral::shell {
namespace {

using nlohmann::json;

using FakeHost = test_support::FakePluginHost;

// The reply of one call, or nullopt when the plugin declined the command.
std::optional<Reply> call(Plugin& plugin, const std::string& command, json args = json::object()) {
  // The reply stays nullopt if the plugin accepts the command but has not replied by the time
  // handle returns.
  std::optional<Reply> reply;
  CommandCall c =
      test_support::make_call("plugin:" + std::string(plugin.name()) + "|" + command,
                              CallArguments(std::move(args)), [&reply](Reply r) { reply = std::move(r); });
  // A declined command returns before the reply is looked at.
  if (!plugin.handle(command, c)) return std::nullopt;
  return reply;
}

// Looks up a built-in plugin by name; if there is none, it records a failure and returns the first
// plugin so the test can go on, which needs a non-empty list.
Plugin& builtin(std::vector<std::unique_ptr<Plugin>>& all, std::string_view name) {
  for (auto& p : all) {
    if (p->name() == name) return *p;
  }
  ADD_FAILURE() << "no built-in plugin " << name;
  return *all.front();
}

TEST(ProcessPlugin, ExitsWithTheGivenCodeAndRestarts) {
  FakeHost host;
  auto plugin = make_process_plugin();
  ASSERT_TRUE(plugin->initialize(nullptr, host).ok());
  EXPECT_EQ(call(*plugin, "exit", {{"code", 3}})->payload, "null");
  EXPECT_EQ(call(*plugin, "exit")->payload, "null");
  EXPECT_EQ(call(*plugin, "exit", {{"code", "x"}})->kind, Reply::Kind::kFailure);
  // The refused string code requested no exit, so only 3 and the default 0 were recorded, in call
  // order.
  EXPECT_EQ(host.exits, (std::vector<int>{3, 0}));
  EXPECT_EQ(call(*plugin, "restart")->payload, "null");
  EXPECT_EQ(host.restarts, 1);
  // "kill" is not a command of this plugin, so it is declined.
  EXPECT_FALSE(call(*plugin, "kill").has_value());
}

TEST(ProcessPlugin, ExitCodesAreTheIntRangeAndNothingWrapsIntoIt) {
  struct Row {
    const char* name;
    json code;
    std::optional<int> exit;  // nullopt: refused, no exit requested
  };
  // Codes must fit in an int and are never cut down to fit. For example, 4294967295 read as a
  // 32-bit int would become -1, and 1e30 is parsed as a fraction; both must be refused.
  const Row rows[] = {
      {"largest int", 2147483647, 2147483647},
      {"smallest int", -2147483647 - 1, -2147483647 - 1},
      {"one past int", 2147483648LL, std::nullopt},
      {"one below int", -2147483649LL, std::nullopt},
      {"2^64 - 1, which wraps to -1 when read signed", json::parse("18446744073709551615"), std::nullopt},
      {"2^63, which wraps to the smallest int64", json::parse("9223372036854775808"), std::nullopt},
      {"2^32 - 1, which wraps to -1 as a 32-bit int", json::parse("4294967295"), std::nullopt},
      {"a fraction", 1.5, std::nullopt},
      {"a number beyond 64 bits, read as a fraction", json::parse("1e30"), std::nullopt},
  };
  for (const Row& row : rows) {
    // A new host and plugin for each row, so host.exits holds only this row's exit.
    FakeHost host;
    auto plugin = make_process_plugin();
    ASSERT_TRUE(plugin->initialize(nullptr, host).ok());
    std::optional<Reply> reply = call(*plugin, "exit", {{"code", row.code}});
    ASSERT_TRUE(reply.has_value()) << row.name;
    if (row.exit) {
      EXPECT_EQ(reply->kind, Reply::Kind::kSuccess) << row.name;
      EXPECT_EQ(host.exits, std::vector<int>{*row.exit}) << row.name;
    } else {
      EXPECT_EQ(reply->kind, Reply::Kind::kFailure) << row.name;
      EXPECT_TRUE(host.exits.empty()) << row.name;
    }
  }
}

TEST(UpdaterPlugin, NeedsItsSettingsAndStartsNothingByItself) {
  FakeHost host;
  // With no settings, and with settings whose key is not valid, the updater fails to initialise.
  EXPECT_FALSE(make_updater_plugin()->initialize(nullptr, host).ok());
  EXPECT_FALSE(make_updater_plugin()
                   ->initialize({{"endpoints", {"https://x.test/l.json"}}, {"pubkey", "?"}}, host)
                   .ok());
  // The shipped public-key file (config/minisign.pub) in its base64 form.
  const json settings = {{"endpoints", {"https://127.0.0.1:9/latest.json"}},
                         {"pubkey",
                          "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDJGRjEyQTMyNTE2RDFCNQpSV1MxMF"
                          "JZbG94TC9RZy85Njd3cGlPU3d5RWM0SEtNLzZENEN6NVFlczJLMEx5Qm9MbzRIWWZudgo="}};
  auto plugin = make_updater_plugin();
  // With valid settings initialisation succeeds, and it requests no exit on its own.
  ASSERT_TRUE(plugin->initialize(settings, host).ok());
  EXPECT_TRUE(host.exits.empty());
  // "rollback" is not a command of the updater, so it is declined.
  EXPECT_FALSE(call(*plugin, "rollback").has_value());
}

TEST(FsPlugin, ReadsItsScopeFromTheGrants) {
  FakeHost host;
  auto plugin = make_fs_plugin();
  // With null settings the plugin takes its scope from the granted access rules.
  ASSERT_TRUE(plugin->initialize(nullptr, host).ok());
  std::optional<Reply> outside = call(*plugin, "exists", {{"path", "/etc/passwd"}});
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(outside->kind, Reply::Kind::kFailure);
  EXPECT_TRUE(outside->payload.starts_with("forbidden path")) << outside->payload;
  std::optional<Reply> inside =
      call(*plugin, "exists", {{"path", "/nonexistent-tindral/data/com.example.tindral/x"}});
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->payload, "false");
  // "remove" is declined outright rather than refused as a forbidden path.
  EXPECT_FALSE(call(*plugin, "remove", {{"path", "/x"}}).has_value());
}

TEST(BuiltinPlugins, AreRegisteredInOrderAndAnswerTheirCommands) {
  FakeHost host;
  auto all = make_builtin_plugins();
  std::vector<std::string> names;
  for (auto& p : all) {
    names.emplace_back(p->name());
    ASSERT_TRUE(p->initialize(nullptr, host).ok());
  }
  // Registration order is fixed: these nine names, in exactly this order.
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                             "image", "menu", "channel"}));
  struct Row {
    const char* plugin;
    const char* command;
    json args;
    bool ok;
    std::string payload;  // compared when not empty
  };
  // Each payload is compared as JSON text. A command this shell lists but does not offer is still
  // handled, and fails with "... is not supported by this shell". extname fails on a name without
  // an extension, join and normalize collapse "." and "..", and image "new" refuses 3 bytes for a
  // 1x1 image, which needs 4 RGBA bytes.
  const std::vector<Row> rows = {
      {"app", "name", {}, true, "\"tindral\""},
      {"app", "version", {}, true, "\"1.0.0\""},
      {"app", "identifier", {}, true, "\"com.example.tindral\""},
      {"app", "shell_version", {}, true, "\"1.0.0\""},
      {"app", "register_listener", {}, false, "plugin:app|register_listener is not supported by this shell"},
      {"path", "basename", {{"path", "/a/b/c.txt"}}, true, "\"c.txt\""},
      {"path", "basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, true, "\"c\""},
      {"path", "dirname", {{"path", "/a/b/c.txt"}}, true, "\"/a/b\""},
      {"path", "extname", {{"path", "/a/b/c.txt"}}, true, "\"txt\""},
      {"path", "extname", {{"path", "/a/b/c"}}, false, ""},
      {"path", "is_absolute", {{"path", "a/b"}}, true, "false"},
      {"path", "join", {{"paths", {"/a", "b/../c", "d"}}}, true, "\"/a/c/d\""},
      {"path", "normalize", {{"path", "/a/./b/../c/"}}, true, "\"/a/c\""},
      {"path",
       "resolve_directory",
       {{"directory", "AppData"}, {"path", "f.json"}},
       true,
       "\"/nonexistent-tindral/data/com.example.tindral/f.json\""},
      {"path", "resolve_directory", {{"directory", "Nowhere"}}, false, ""},
      {"window", "title", {}, false, "window not found: main"},
      {"window",
       "scene_identifier",
       {},
       false,
       "plugin:window|scene_identifier is not supported by this shell"},
      {"webview", "get_all_webviews", {}, true, "[]"},
      {"webview", "internal_toggle_devtools", {}, false, ""},
      {"menu", "new", {}, false, "plugin:menu|new is not supported by this shell"},
      {"event", "listen", {}, false, "plugin:event|listen is not supported by this shell"},
      {"resources", "close", {{"rid", 999}}, false, ""},
      {"image", "size", {{"rid", 999}}, false, ""},
      {"image", "new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}, false, ""},
      {"channel", "fetch", {}, false, ""},
  };
  for (const Row& row : rows) {
    std::optional<Reply> r =
        call(builtin(all, row.plugin), row.command, row.args.is_null() ? json::object() : row.args);
    ASSERT_TRUE(r.has_value()) << row.plugin << "|" << row.command;
    EXPECT_EQ(r->kind == Reply::Kind::kSuccess, row.ok)
        << row.plugin << "|" << row.command << ": " << r->payload;
    if (!row.payload.empty()) {
      EXPECT_EQ(r->payload, row.payload) << row.plugin << "|" << row.command;
    }
  }
  // "set_title" is neither implemented nor listed as unsupported, so the window plugin declines
  // it.
  EXPECT_FALSE(call(builtin(all, "window"), "set_title").has_value());
}

TEST(BuiltinPlugins, ImagesLiveInTheResourceTableUntilClosed) {
  FakeHost host;
  auto all = make_builtin_plugins();
  // Every plugin is initialised, so the image and resources plugins start out sharing one resource
  // table.
  for (auto& p : all) ASSERT_TRUE(p->initialize(nullptr, host).ok());
  Plugin& image = builtin(all, "image");
  std::optional<Reply> made =
      call(image, "new", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made && made->kind == Reply::Kind::kSuccess) << (made ? made->payload : "");
  // The success payload is the image's rid, which is parsed back into JSON for the calls that
  // follow.
  const json rid = json::parse(made->payload);
  EXPECT_EQ(call(image, "size", {{"rid", rid}})->payload, R"({"height":1,"width":2})");
  EXPECT_EQ(call(image, "rgba", {{"rid", rid}})->payload, "[1,2,3,4,5,6,7,8]");
  // Closing through the resources plugin removes the image that the image plugin created, so
  // "size" fails afterwards.
  EXPECT_EQ(call(builtin(all, "resources"), "close", {{"rid", rid}})->kind, Reply::Kind::kSuccess);
  EXPECT_EQ(call(image, "size", {{"rid", rid}})->kind, Reply::Kind::kFailure);
  std::optional<Reply> outside = call(image, "from_path", {{"path", "/etc/passwd"}});
  // from_path checks its path against the scope before reading anything.
  EXPECT_TRUE(outside->payload.starts_with("forbidden path")) << outside->payload;
}

TEST(BuiltinPlugins, AnImageFromAPathIsReadFromAFileInTheScopeOnly) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs apart; the folder is cleared before use and removed at
  // the end.
  const fs::path dir = fs::temp_directory_path() / ("tindral-image-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  FakeHost host;
  // The data folder points at dir, so files made in dir fall inside the image plugin's scope.
  host.data_folder = dir.string();
  auto all = make_builtin_plugins();
  for (auto& p : all) ASSERT_TRUE(p->initialize(nullptr, host).ok());
  Plugin& image = builtin(all, "image");
  // A 3x2 RGBA image with 8 bits per channel; only its size is checked, so its pixels are never
  // set.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, (dir / "dot.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(pixbuf);
  std::optional<Reply> read = call(image, "from_path", {{"path", (dir / "dot.png").string()}});
  ASSERT_TRUE(read && read->kind == Reply::Kind::kSuccess) << (read ? read->payload : "");
  EXPECT_EQ(call(image, "size", {{"rid", json::parse(read->payload)}})->payload, R"({"height":2,"width":3})");
  // A FIFO would hold the event loop until someone wrote to it.
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // Run on another thread, so that an open that waits for a writer fails the test instead of
  // hanging it; the write below then lets a waiting open go.
  auto fifo = std::async(std::launch::async, [&] {
    return call(image, "from_path", {{"path", (dir / "pipe.png").string()}});
  });
  if (fifo.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "from_path waited on a FIFO";
    std::ofstream(dir / "pipe.png") << "x";
  }
  std::optional<Reply> refused = fifo.get();
  // The FIFO is inside the scope, so this refusal comes from the file's type rather than from its
  // place.
  EXPECT_EQ(refused->kind, Reply::Kind::kFailure);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tindral::shell
