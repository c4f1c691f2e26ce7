// Calls from the page through the built application, decided by the tables
// built for this target: own commands need no grant, granted plugin
// commands reach their plugin, and the rest fail with the shell's texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/acl/resolved_access_rules.h"
#include "shell/application.h"
#include "shell/event_loop.h"
#include "shell/shell_builder.h"
#include "support/fake_event_loop.h"
#include "support/recording_plugin.h"

namespace tindral::shell {
namespace {

using nlohmann::json;

using tindral::test_support::FakeEventLoop;
using tindral::test_support::RecordingPlugin;

// Builds the application with four recording plugins that log "handle <plugin> <command>" and a
// handler that takes only search_files. It then sends one page message per row and checks what was
// logged and the single reply.
TEST(ShellRouting, TheGrantsDecideWhatReachesPluginsAndOwnCommandsNeedNone) {
  std::vector<std::string> log;
  ShellBuilder builder;
  const std::string key = builder.key();
  for (const char* name : {"dialog", "fs", "updater", "process"}) {
    builder.register_plugin(std::make_unique<RecordingPlugin>(name, &log));
  }
  builder.set_command_handler([&log](CommandCall& call) {
    // Returning false leaves any other command to plugin routing, as the plugin rows below show.
    if (call.command() != "search_files") return false;
    log.push_back("handler " + call.command());
    call.reply(Reply::success("[]"));
    return true;
  });
  ApplicationContext context;
  context.config.identifier = "com.example.grants";
  context.access_rules = config::resolved_access_rules();
  auto loop = std::make_unique<FakeEventLoop>();
  // A raw pointer is kept because `loop` is moved out when build calls the factory, so after that
  // the test reaches the loop only through `queue`.
  FakeEventLoop* queue = loop.get();
  auto app = Application::build(
      std::move(builder), std::move(context),
      [&loop]() -> Result<std::unique_ptr<EventLoop>> { return std::unique_ptr<EventLoop>(std::move(loop)); },
      {});
  // error() is read only when ok() is false.
  ASSERT_TRUE(app.ok()) << app.error().text;

  struct Row {
    const char* name;
    std::string command;
    std::string reached;  // empty: reaches nothing
    std::string failure;  // empty: succeeds
  };
  // "tray" passes the ACL but no plugin is registered, while "nosuch" fails the ACL. The ACL text
  // for nosuch, rather than "not found", shows the grant is checked before the plugin lookup.
  const std::vector<Row> rows = {
      {"own command, no grant", "search_files", "handler search_files", ""},
      {"granted fs read", "plugin:fs|read_file", "handle fs read_file", ""},
      {"granted lines_next, once", "plugin:fs|read_text_file_lines_next",
       "handle fs read_text_file_lines_next", ""},
      {"process exit", "plugin:process|exit", "handle process exit", ""},
      {"updater check", "plugin:updater|check", "handle updater check", ""},
      {"alert's message dialog", "plugin:dialog|message", "handle dialog message", ""},
      {"fs write has no grant", "plugin:fs|write_file", "",
       "Command plugin:fs|write_file not allowed by ACL"},
      {"tray is granted but absent", "plugin:tray|new", "", "plugin tray not found"},
      {"unknown plugin, no grant", "plugin:nosuch|x", "", "Command plugin:nosuch|x not allowed by ACL"},
  };
  for (const Row& row : rows) {
    // Clearing per row lets each row see only its own log entries.
    log.clear();
    std::vector<Reply> replies;
    // The message carries the builder's key; the handler row shows an own command needs only this,
    // with no grant.
    const std::string message = json{{"key", key}, {"command", row.command}, {"args", json::object()}}.dump();
    (*app)->handle_page_message(message, std::string(kAppOrigin) + "/index.html",
                                [&replies](Reply r) { replies.push_back(std::move(r)); });
    // A reply may wait in the posted queue, so the queue is drained before counting replies.
    queue->drain();
    ASSERT_EQ(replies.size(), 1u) << row.name;
    // An empty `reached` means nothing may be logged.
    EXPECT_EQ(log, row.reached.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.reached})
        << row.name;
    if (row.failure.empty()) {
      EXPECT_EQ(replies[0].kind, Reply::Kind::kSuccess) << row.name << ": " << replies[0].payload;
    } else {
      EXPECT_EQ(replies[0].kind, Reply::Kind::kFailure) << row.name;
      EXPECT_EQ(replies[0].payload, row.failure) << row.name;
    }
  }
}

}  // namespace
}  // namespace tindral::shell
