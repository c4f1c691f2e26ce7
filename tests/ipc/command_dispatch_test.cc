// The command layer through the shell's real dispatch: names, argument
// readers and the commands that need no desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/call_harness.h"
#include "support/temp_folder.h"

namespace tindral::ipc {
namespace {

using nlohmann::json;
using tindral::test_support::call;
using tindral::test_support::engine_states;
using tindral::test_support::is_success;
using tindral::test_support::TempFolder;

// Every name here is a near miss of a handled command (case, leading or trailing space, a newline,
// a cut-off or extended spelling) or empty, and each must be declined so the not-found text comes
// back with the name embedded exactly as sent; "search_files " yields "Command search_files  not
// found", with two spaces.
TEST(CommandNameTest, NamesThatAreNoneOfTheSixFailWithNotFound) {
  const char* names[] = {"Search_files",    "search_files ",           " open_file", "search",
                         "open_file_folde", "list_connected_drives\n", "",           "SCAN_DIRECTORY",
                         "auto_rename"};
  for (const char* name : names) {
    // A fresh registry per name keeps one call's state from reaching the next.
    const shell::Reply reply = call(name, json::object(), engine_states());
    EXPECT_FALSE(is_success(reply)) << "'" << name << "'";
    EXPECT_EQ(reply.payload, "Command " + std::string(name) + " not found") << "'" << name << "'";
  }
}

// The "plugin:" prefix sends the call to the third callback passed by send, which answers "<plugin
// path>"; getting that payload shows command_handler never ran, even though the rest of the name
// is a real command.
TEST(CommandNameTest, PluginNamesNeverReachTheHandler) {
  const shell::Reply reply = call("plugin:search_files", json::object(), engine_states());
  EXPECT_EQ(reply.payload, "<plugin path>");
}

// Calls command_handler directly, without dispatch, with a name differing from open_file only in
// case: it must return false and leave the call unanswered, so the caller can still send its own
// not-found reply.
TEST(CommandHandlerTest, DeclinesUnknownNamesWithoutAnswering) {
  auto box = std::make_shared<tindral::test_support::ReplyBox>();
  shell::CommandCall declined = tindral::test_support::make_call(
      "Open_file", json::object(), tindral::test_support::reply_into(box), engine_states());
  EXPECT_FALSE(command_handler(declined));
  EXPECT_EQ(box->count(), 0u);
  EXPECT_FALSE(declined.answered());
}

// Which thread answers depends on the command, not on the outcome: open_file and open_file_folder
// fail on their empty arguments yet still answer inline, while auto_rename_file with the same
// empty object is answered from another thread.
TEST(CommandHandlerTest, InlineCommandsAnswerOnTheCallingThreadTasksElsewhere) {
  TempFolder folder;
  const std::string scope = tindral::test_support::text_of(folder.root());
  struct Row {
    const char* command;
    json arguments;
    bool inline_command;
  };
  const Row rows[] = {
      {"scan_directory", json{{"scope", scope}}, true},
      {"list_connected_drives", json::object(), true},
      {"open_file", json::object(), true},
      {"open_file_folder", json::object(), true},
      {"search_files", json{{"scope", scope}, {"query", ""}}, false},
      {"auto_rename_file", json::object(), false},
  };
  for (const Row& row : rows) {
    auto box = tindral::test_support::send(row.command, row.arguments, engine_states());
    // An inline reply was added during dispatch, so the count is already 1 when send returns; task
    // commands are not counted here because their reply may or may not have arrived yet.
    if (row.inline_command) {
      // Answered before the handler returned.
      EXPECT_EQ(box->count(), 1u) << row.command;
    }
    // Waiting for every row meets first_thread's precondition before it is read.
    box->wait();
    EXPECT_EQ(box->first_thread() == std::this_thread::get_id(), row.inline_command) << row.command;
  }
}

// One argument-failure case: a label for the test output, the command, what it is sent, and the
// full payload expected back.
struct ArgumentRow {
  const char* name;
  const char* command;
  shell::CallArguments arguments;
  std::string failure;
};

// Outer text shared by every argument failure; for example missing("scope", "search_files") gives
// "invalid args `scope` for command `search_files`: command search_files missing required key
// scope".
std::string frame(const std::string& key, const std::string& command, const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

std::string missing(const std::string& key, const std::string& command) {
  return frame(key, command, "command " + command + " missing required key " + key);
}

// Failure for a raw byte payload instead of JSON; the key named is the first key the command
// reads, since nothing can be read from bytes.
std::string bytes(const std::string& key, const std::string& command) {
  return frame(
      key, command,
      "command " + command + " expected a value for key " + key + " but the IPC call used a bytes payload");
}

// The description is the offending value as the reader prints it, such as "integer `5`", "floating
// point `5.0`", "null", "sequence" or "map".
std::string wrong(const std::string& key, const std::string& command, const std::string& description) {
  return frame(key, command, "invalid type: " + description + ", expected a string");
}

TEST(ArgumentReadersTest, FailureTexts) {
  // The byte alternative of CallArguments, used in every row ending "as bytes".
  const std::vector<uint8_t> raw = {1, 2, 3};
  // The rows pin the reading order and rules: scope is read before query, so {"query":5} still
  // reports the missing scope; an array, null or string as the whole arguments counts as missing
  // keys rather than a type error; key names are case-sensitive; and 5.0 parsed from text keeps
  // its float form in the message.
  const ArgumentRow rows[] = {
      {"search without scope", "search_files", json{{"query", "a"}}, missing("scope", "search_files")},
      {"search without scope names scope though query is wrong too", "search_files", json{{"query", 5}},
       missing("scope", "search_files")},
      {"search with an integer filter", "search_files",
       json{{"scope", "/nowhere"}, {"query", ""}, {"extensionFilter", 5}},
       wrong("extensionFilter", "search_files", "integer `5`")},
      {"search with a negative integer query", "search_files", json{{"scope", "x"}, {"query", -3}},
       wrong("query", "search_files", "integer `-3`")},
      {"search with a float query", "search_files", json{{"scope", "x"}, {"query", 1.5}},
       wrong("query", "search_files", "floating point `1.5`")},
      {"search with a whole float query", "search_files", json::parse(R"({"scope":"x","query":5.0})"),
       wrong("query", "search_files", "floating point `5.0`")},
      {"search with a boolean filter", "search_files",
       json{{"scope", "x"}, {"query", ""}, {"extensionFilter", true}},
       wrong("extensionFilter", "search_files", "boolean `true`")},
      {"search with false as scope", "search_files", json{{"scope", false}},
       wrong("scope", "search_files", "boolean `false`")},
      {"search as an array", "search_files", json::array({"C:\\", "a"}), missing("scope", "search_files")},
      {"search as bytes", "search_files", raw, bytes("scope", "search_files")},
      {"open with a null path", "open_file", json{{"filePath", nullptr}},
       wrong("filePath", "open_file", "null")},
      {"open with an array path", "open_file", json{{"filePath", json::array()}},
       wrong("filePath", "open_file", "sequence")},
      {"open with an object path", "open_file", json{{"filePath", json::object()}},
       wrong("filePath", "open_file", "map")},
      {"open with arguments null", "open_file", json(nullptr), missing("filePath", "open_file")},
      {"open with arguments a string", "open_file", json("C:\\a.txt"), missing("filePath", "open_file")},
      {"open with the key in another case", "open_file", json{{"filepath", "a"}},
       missing("filePath", "open_file")},
      {"open as bytes", "open_file", raw, bytes("filePath", "open_file")},
      {"reveal as an array", "open_file_folder", json::array(), missing("filePath", "open_file_folder")},
      {"reveal as bytes", "open_file_folder", raw, bytes("filePath", "open_file_folder")},
      {"scan without scope", "scan_directory", json{{"state", "x"}}, missing("scope", "scan_directory")},
      {"scan as bytes", "scan_directory", raw, bytes("scope", "scan_directory")},
      {"rename without oldPath", "auto_rename_file", json{{"newFilename", "b"}},
       missing("oldPath", "auto_rename_file")},
      {"rename without newFilename", "auto_rename_file", json{{"oldPath", "a"}},
       missing("newFilename", "auto_rename_file")},
      {"rename as an array", "auto_rename_file", json::array({"a", "b"}),
       missing("oldPath", "auto_rename_file")},
      {"rename as bytes", "auto_rename_file", raw, bytes("oldPath", "auto_rename_file")},
  };
  for (const ArgumentRow& row : rows) {
    const shell::Reply reply = call(row.command, row.arguments, engine_states());
    EXPECT_FALSE(is_success(reply)) << row.name;
    EXPECT_EQ(reply.payload, row.failure) << row.name;
  }
}

// The scope is valid and only the query has the wrong type, yet the engine stays empty: every
// argument is read before the scan that indexes the folder.
TEST(ArgumentReadersTest, FailedArgumentRunsNoRescan) {
  TempFolder folder;
  folder.write("one.txt", "1");
  auto states = engine_states();
  const std::string scope = tindral::test_support::text_of(folder.root());
  const shell::Reply reply = call("search_files", json{{"scope", scope}, {"query", 5}}, states);
  EXPECT_EQ(reply.payload, wrong("query", "search_files", "integer `5`"));
  // The engine's size counts the files it has indexed; zero means no rescan happened.
  EXPECT_EQ(shell::read_managed_state<AppEngineState>(*states)->engine->size(), 0u);
}

// An absent filter, an explicit null filter and an extra unknown key all behave the same: both
// files are scanned and, with an empty query, both match.
TEST(SearchFilesCommandTest, AbsentOrNullFilterSearchesEverything) {
  TempFolder folder;
  folder.write("report.pdf", "1");
  folder.write("notes.txt", "22");
  const std::string scope = tindral::test_support::text_of(folder.root());
  const json cases[] = {json{{"scope", scope}, {"query", ""}},
                        json{{"scope", scope}, {"query", ""}, {"extensionFilter", nullptr}},
                        json{{"scope", scope}, {"query", ""}, {"extensionFilter", nullptr}, {"state", 1}}};
  for (const json& arguments : cases) {
    const shell::Reply reply = call("search_files", arguments, engine_states());
    ASSERT_TRUE(is_success(reply)) << arguments << ": " << reply.payload;
    const json parsed = json::parse(reply.payload);
    EXPECT_EQ(parsed["scope"], scope) << arguments;
    EXPECT_EQ(parsed["total_scanned"], 2) << arguments;
    EXPECT_EQ(parsed["match_count"], 2) << arguments;
    EXPECT_EQ(parsed["results"].size(), 2u) << arguments;
  }
}

// The raw payload is checked, not only the parsed values, so that match_count is followed by
// another key and that results is the last key, written as an empty array rather than left out or
// null.
TEST(SearchFilesCommandTest, NoMatchesWriteAnEmptyArray) {
  TempFolder folder;
  folder.write("report.pdf", "1");
  const std::string scope = tindral::test_support::text_of(folder.root());
  const shell::Reply reply =
      call("search_files", json{{"scope", scope}, {"query", "zebra"}, {"extensionFilter", "all"}},
           engine_states());
  ASSERT_TRUE(is_success(reply)) << reply.payload;
  EXPECT_NE(reply.payload.find(R"("match_count":0,)"), std::string::npos) << reply.payload;
  EXPECT_TRUE(reply.payload.ends_with(R"(,"results":[]})")) << reply.payload;
}

// Both calls share one registry and are sent before either is waited on; each box must hold
// exactly one reply whose query echoes its own call, so replies are neither swapped nor
// duplicated.
TEST(SearchFilesCommandTest, TwoQuickCallsAreEachAnsweredOnce) {
  TempFolder folder;
  folder.write("alpha.txt", "1");
  folder.write("beta.txt", "1");
  const std::string scope = tindral::test_support::text_of(folder.root());
  auto states = engine_states();
  auto first =
      tindral::test_support::send("search_files", json{{"scope", scope}, {"query", "alpha"}}, states);
  auto second =
      tindral::test_support::send("search_files", json{{"scope", scope}, {"query", "beta"}}, states);
  const shell::Reply a = first->wait();
  const shell::Reply b = second->wait();
  ASSERT_TRUE(is_success(a)) << a.payload;
  ASSERT_TRUE(is_success(b)) << b.payload;
  EXPECT_EQ(json::parse(a.payload)["query"], "alpha");
  EXPECT_EQ(json::parse(b.payload)["query"], "beta");
  EXPECT_EQ(first->count(), 1u);
  EXPECT_EQ(second->count(), 1u);
}

// Two scans of the same folder on one registry both reply "2" and leave the engine at size 2, so a
// rescan replaces the index instead of adding to it (which would give 4).
TEST(ScanDirectoryCommandTest, RepliesTheCountAsABareInteger) {
  TempFolder folder;
  folder.write("a.txt", "1");
  folder.write("b.txt", "1");
  const std::string scope = tindral::test_support::text_of(folder.root());
  auto states = engine_states();
  for (int round = 0; round < 2; ++round) {
    const shell::Reply reply = call("scan_directory", json{{"scope", scope}}, states);
    ASSERT_TRUE(is_success(reply)) << reply.payload;
    EXPECT_EQ(reply.payload, "2") << "round " << round;
  }
  EXPECT_EQ(shell::read_managed_state<AppEngineState>(*states)->engine->size(), 2u);
  // A scope that does not exist yields the payload "0", not a failure text.
  const shell::Reply missing_scope =
      call("scan_directory", json{{"scope", tindral::test_support::text_of(folder / "absent")}}, states);
  EXPECT_EQ(missing_scope.payload, "0");
}

// The drive list ignores its arguments entirely: arrays, null, a string, a wrongly typed key and
// even bytes all succeed with exactly the payload of the empty object.
TEST(ListConnectedDrivesCommandTest, SameListWhateverTheArguments) {
  const shell::Reply base = call("list_connected_drives", json::object(), engine_states());
  ASSERT_TRUE(is_success(base)) << base.payload;
  const json parsed = json::parse(base.payload);
  ASSERT_TRUE(parsed.is_array());
  EXPECT_FALSE(parsed.empty());
  const shell::CallArguments others[] = {json::array({1, 2}), json(nullptr), json("x"), json{{"scope", 5}},
                                         std::vector<uint8_t>{0xFF, 0}};
  for (const shell::CallArguments& arguments : others) {
    const shell::Reply reply = call("list_connected_drives", arguments, engine_states());
    EXPECT_TRUE(is_success(reply));
    EXPECT_EQ(reply.payload, base.payload);
  }
}

}  // namespace
}  // namespace tindral::ipc
