/*
 * Tests how calls are dispatched. A call whose name starts with exactly "plugin:" (case-sensitive)
 * goes to the plugin router, and any other call goes to the handler. When the handler returns
 * false, dispatch itself answers with "Command <name> not found", keeping the name byte for byte.
 * Each call comes from make_call with an empty JSON object and a callback that stores its reply in
 * a Recorder. A handler may move the call out and answer it later. A second answer ends the
 * process.
 */
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/command_call.h"

namespace tindral::shell {
namespace {

// Records one dispatch: the replies that reached the call's callback, and the command names the
// handler and the router each saw.
struct Recorder {
  std::vector<Reply> replies;
  std::vector<std::string> handled;
  std::vector<std::string> routed;
};

CommandCall make_call(const std::string& name, Recorder& rec) {
  return test_support::make_call(name, nlohmann::json::object(),
                                 [&rec](Reply r) { rec.replies.push_back(std::move(r)); });
}

TEST(DispatchTest, RoutesByPrefixAndFailsDeclinedCalls) {
  struct Row {
    const char* name;
    const char* command;
    bool handler_accepts;
    bool to_plugin;
    std::optional<std::string> failure;  // the dispatch's own answer
  };
  // A trailing blank is kept, so the failure text shows two spaces. Case counts both in the
  // command name and in the "plugin:" prefix.
  const Row rows[] = {
      {"accepted", "open_file", true, false, std::nullopt},
      {"declined", "Search_files", false, false, "Command Search_files not found"},
      {"declined with a trailing blank", "search_files ", false, false, "Command search_files  not found"},
      {"plugin prefix", "plugin:dialog|open", true, true, std::nullopt},
      {"plugin prefix in another case is no plugin", "Plugin:dialog|open", false, false,
       "Command Plugin:dialog|open not found"},
  };
  for (const Row& row : rows) {
    Recorder rec;
    dispatch(
        make_call(row.command, rec),
        [&](CommandCall& call) {
          rec.handled.push_back(call.command());
          if (row.handler_accepts) call.reply(Reply::success("null"));
          return row.handler_accepts;
        },
        [&](CommandCall call) {
          rec.routed.push_back(call.command());
          call.reply(Reply::success("\"plugin\""));
        });
    EXPECT_EQ(rec.routed.size(), row.to_plugin ? 1u : 0u) << row.name;
    EXPECT_EQ(rec.handled.size(), row.to_plugin ? 0u : 1u) << row.name;
    // Exactly one reply arrives in each row. It comes from the handler or router when they answer,
    // or from dispatch when the handler declines.
    ASSERT_EQ(rec.replies.size(), 1u) << row.name;
    if (row.failure) {
      EXPECT_EQ(rec.replies[0].kind, Reply::Kind::kFailure) << row.name;
      EXPECT_EQ(rec.replies[0].payload, *row.failure) << row.name;
    } else {
      EXPECT_EQ(rec.replies[0].kind, Reply::Kind::kSuccess) << row.name;
    }
  }
}

TEST(DispatchTest, AcceptedCallMayBeAnsweredLaterFromElsewhere) {
  Recorder rec;
  std::optional<CommandCall> kept;
  dispatch(
      make_call("search_files", rec),
      [&](CommandCall& call) {
        // Returning true marks the call as taken, so nothing replies until the kept call answers
        // below, after dispatch has returned.
        kept.emplace(std::move(call));
        return true;
      },
      [](CommandCall) {});
  EXPECT_TRUE(rec.replies.empty());
  EXPECT_FALSE(kept->answered());
  kept->reply(Reply::failure("later"));
  EXPECT_TRUE(kept->answered());
  ASSERT_EQ(rec.replies.size(), 1u);
  EXPECT_EQ(rec.replies[0].payload, "later");
}

TEST(CommandCallDeathTest, SecondAnswerIsFatal) {
  // The threadsafe style runs the death statement in a fresh run of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Recorder rec;
        CommandCall call = make_call("open_file", rec);
        call.reply(Reply::success("null"));
        call.reply(Reply::success("null"));
      },
      "answered twice");
}

}  // namespace
}  // namespace tindral::shell
