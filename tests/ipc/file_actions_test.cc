// open_file, open_file_folder and auto_rename_file through the real dispatch.
// The desktop is a recorder, so nothing opens on a developer's screen; one
// test reaches the OS with a path that cannot exist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/call_harness.h"
#include "ipc/commands.h"
#include "platform/desktop.h"
#include "shell/task_runtime.h"
#include "support/recording_desktop.h"
#include "support/temp_folder.h"

namespace tindral::ipc {
namespace {

using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using tindral::test_support::call;
using tindral::test_support::engine_states;
using tindral::test_support::is_success;
using tindral::test_support::native_is_windows;
using tindral::test_support::RecordingDesktop;
using tindral::test_support::TempFolder;
using tindral::test_support::text_of;

// Installs the recording desktop for each test and removes it afterwards, so tests without the
// fixture, such as OpenFileOsTest, reach the real OS desktop; the member lives for the whole test
// body.
class DesktopCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_desktop_for_testing(&desktop_); }
  void TearDown() override { platform::set_desktop_for_testing(nullptr); }

  RecordingDesktop desktop_;
};

// Shell metacharacters, surrounding spaces and non-ASCII UTF-8 must all be recorded byte for byte,
// with no quoting or trimming; a successful action replies the JSON text "null".
TEST_F(DesktopCommandTest, PathsReachTheDesktopExactlyAsSent) {
  const std::string paths[] = {"C:\\My Files\\a & b ^ 100% | c.txt", " padded ",
                               "/home/u/r\xC3\xA9sum\xC3\xA9.pdf"};
  for (const std::string& path : paths) {
    EXPECT_EQ(call("open_file", json{{"filePath", path}}, engine_states()).payload, "null") << path;
    EXPECT_EQ(call("open_file_folder", json{{"filePath", path}}, engine_states()).payload, "null") << path;
  }
  EXPECT_EQ(desktop_.opened(), std::vector<std::string>(std::begin(paths), std::end(paths)));
  EXPECT_EQ(desktop_.revealed(), std::vector<std::string>(std::begin(paths), std::end(paths)));
}

// The length 11 is given explicitly because a plain string literal would stop at the embedded NUL.
TEST_F(DesktopCommandTest, OpenRefusesANulBeforeTheDesktop) {
  const shell::Reply reply =
      call("open_file", json{{"filePath", std::string("a.txt\0b.exe", 11)}}, engine_states());
  EXPECT_FALSE(is_success(reply));
  EXPECT_EQ(reply.payload, "Failed to open file: nul byte found in provided data");
  EXPECT_TRUE(desktop_.opened().empty());
}

TEST_F(DesktopCommandTest, FailureTexts) {
  // answer_with makes the recorder fail its next actions with this error; open_file adds "Failed
  // to open file: " in front, while open_file_folder passes the error text through unchanged.
  desktop_.answer_with(Error{"The system cannot find the file specified. (os error 2)", 2});
  EXPECT_EQ(call("open_file", json{{"filePath", "x"}}, engine_states()).payload,
            "Failed to open file: The system cannot find the file specified. (os error 2)");
  desktop_.answer_with(Error::plain("program not found"));
  const shell::Reply reveal = call("open_file_folder", json{{"filePath", "x"}}, engine_states());
  EXPECT_FALSE(is_success(reveal));
  EXPECT_EQ(reveal.payload, "program not found");
}

// A wrongly typed path and array arguments fail while arguments are read, before any desktop
// action is recorded.
TEST_F(DesktopCommandTest, FailedArgumentsNeverReachTheDesktop) {
  call("open_file", json{{"filePath", 5}}, engine_states());
  call("open_file_folder", json::array({"x"}), engine_states());
  EXPECT_TRUE(desktop_.opened().empty());
  EXPECT_TRUE(desktop_.revealed().empty());
}

// Without the fixture the real desktop is used; the path is inside a fresh temporary folder and is
// never created, and error code 2 is the not-found code on both Windows and POSIX.
TEST(OpenFileOsTest, MissingPathFailsWithTheOsNotFoundError) {
  TempFolder folder;
  const std::string path = text_of(folder / "no such file.txt");
  const shell::Reply reply = call("open_file", json{{"filePath", path}}, engine_states());
  EXPECT_FALSE(is_success(reply));
  EXPECT_THAT(reply.payload, StartsWith("Failed to open file: "));
  EXPECT_THAT(reply.payload, EndsWith(" (os error 2)"));
}

// Reads the whole file in binary mode so content comparisons are byte-exact.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reply is a JSON string holding the target path: the old file's folder, the native separator
// and the new name, with spaces kept.
TEST(AutoRenameTest, RenamesInItsOwnFolderAndRepliesTheTarget) {
  TempFolder folder;
  const std::filesystem::path old_path = folder.write("draft.txt", "content");
  const shell::Reply reply =
      call("auto_rename_file", json{{"oldPath", text_of(old_path)}, {"newFilename", "final v2.txt"}},
           engine_states());
  ASSERT_TRUE(is_success(reply)) << reply.payload;
  const std::string separator = native_is_windows() ? "\\" : "/";
  const std::string expected = text_of(folder.root()) + separator + "final v2.txt";
  EXPECT_EQ(json::parse(reply.payload), expected);
  EXPECT_FALSE(std::filesystem::exists(old_path));
  EXPECT_EQ(read_file(folder / "final v2.txt"), "content");
}

TEST(AutoRenameTest, BareFileNameActsInTheCurrentFolder) {
  TempFolder folder;
  folder.write("bare.txt", "x");
  // The working directory is restored before any assertion, so a failure here cannot leave later
  // tests running in a removed temporary folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.root());
  const shell::Reply reply =
      call("auto_rename_file", json{{"oldPath", "bare.txt"}, {"newFilename", "new.txt"}}, engine_states());
  std::filesystem::current_path(previous);
  ASSERT_TRUE(is_success(reply)) << reply.payload;
  // With a bare old name the target path is bare as well, and it resolves against the current
  // folder.
  EXPECT_EQ(reply.payload, "\"new.txt\"");
  EXPECT_TRUE(std::filesystem::exists(folder / "new.txt"));
}

TEST(AutoRenameTest, PathsWithoutAFolderAreRefused) {
  // The empty path and filesystem roots have no folder to rename within; on Windows, drive roots
  // in both separator styles and the drive-relative "C:" are added.
  std::vector<std::string> paths = {"", native_is_windows() ? "\\" : "/"};
  if (native_is_windows()) {
    paths.push_back("C:\\");
    paths.push_back("C:");
    paths.push_back("C:/");
  }
  for (const std::string& path : paths) {
    const shell::Reply reply =
        call("auto_rename_file", json{{"oldPath", path}, {"newFilename", "x.txt"}}, engine_states());
    EXPECT_FALSE(is_success(reply)) << "'" << path << "'";
    EXPECT_EQ(reply.payload, "Invalid parent directory") << "'" << path << "'";
  }
}

TEST(AutoRenameTest, RefusedNamesLeaveTheFileUntouched) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "sub");
  const std::filesystem::path old_path = folder.write("keep.txt", "kept");
  // Empty and dot names, names containing either separator and names with a drive prefix are all
  // refused on every platform, so a rename can never move the file out of its own folder.
  const char* names[] = {"",
                         ".",
                         "..",
                         "..\\escaped.txt",
                         "../escaped.txt",
                         "sub\\moved.txt",
                         "sub/moved.txt",
                         "D:moved.txt",
                         "C:\\moved.txt"};
  for (const char* name : names) {
    const shell::Reply reply = call(
        "auto_rename_file", json{{"oldPath", text_of(old_path)}, {"newFilename", name}}, engine_states());
    EXPECT_FALSE(is_success(reply)) << "'" << name << "'";
    EXPECT_THAT(reply.payload, StartsWith("Invalid file name: ")) << "'" << name << "'";
    EXPECT_EQ(read_file(old_path), "kept") << "'" << name << "'";
  }
  // The subfolder stays empty and nothing appears beside the temporary folder, so no refused name
  // moved the file anywhere.
  EXPECT_TRUE(std::filesystem::is_empty(folder / "sub"));
  EXPECT_FALSE(std::filesystem::exists(folder.root().parent_path() / "escaped.txt"));
}

// The target already exists, so the rename must fail and leave both files with their content; the
// OS error code differs between Windows and POSIX.
TEST(AutoRenameTest, AnExistingTargetIsNeverReplaced) {
  TempFolder folder;
  const std::filesystem::path old_path = folder.write("a.txt", "a");
  folder.write("b.txt", "b");
  const shell::Reply reply = call(
      "auto_rename_file", json{{"oldPath", text_of(old_path)}, {"newFilename", "b.txt"}}, engine_states());
  EXPECT_FALSE(is_success(reply));
  EXPECT_THAT(reply.payload, StartsWith("Failed to rename file on disk: "));
  EXPECT_THAT(reply.payload, EndsWith(native_is_windows() ? " (os error 183)" : " (os error 17)"));
  EXPECT_EQ(read_file(old_path), "a");
  EXPECT_EQ(read_file(folder / "b.txt"), "b");
}

TEST(AutoRenameTest, MissingSourceFailsWithTheOsError) {
  TempFolder folder;
  const shell::Reply reply =
      call("auto_rename_file", json{{"oldPath", text_of(folder / "gone.txt")}, {"newFilename", "b.txt"}},
           engine_states());
  EXPECT_THAT(reply.payload, StartsWith("Failed to rename file on disk: "));
  EXPECT_THAT(reply.payload, EndsWith(" (os error 2)"));
}

// Ten rounds give the race more chances to show; both calls are sent before either is waited on.
TEST(AutoRenameTest, TwoRacingRenamesOntoOneTargetHaveOneWinner) {
  for (int round = 0; round < 10; ++round) {
    TempFolder folder;
    const std::filesystem::path first = folder.write("first.txt", "1");
    const std::filesystem::path second = folder.write("second.txt", "2");
    auto states = engine_states();
    auto a = tindral::test_support::send(
        "auto_rename_file", json{{"oldPath", text_of(first)}, {"newFilename", "target.txt"}}, states);
    auto b = tindral::test_support::send(
        "auto_rename_file", json{{"oldPath", text_of(second)}, {"newFilename", "target.txt"}}, states);
    const shell::Reply ra = a->wait();
    const shell::Reply rb = b->wait();
    // Comparing the two success flags with ASSERT_NE demands exactly one success.
    ASSERT_NE(is_success(ra), is_success(rb)) << ra.payload << " / " << rb.payload;
    const shell::Reply& loser = is_success(ra) ? rb : ra;
    EXPECT_THAT(loser.payload, StartsWith("Failed to rename file on disk: "));
    const std::string winner_content = is_success(ra) ? "1" : "2";
    EXPECT_EQ(read_file(folder / "target.txt"), winner_content);
    // The loser keeps its old name and content.
    EXPECT_EQ(read_file(is_success(ra) ? second : first), is_success(ra) ? "2" : "1");
  }
}

TEST(AutoRenameTest, UndeliveredBlockingWorkFailsAndTouchesNothing) {
  TempFolder folder;
  const std::filesystem::path old_path = folder.write("a.txt", "a");
  // The runtime is shut down before use, so the blocking step handed to it can never run.
  shell::TaskRuntime runtime(/*workers=*/1, /*max_blocking_threads=*/1);
  runtime.shutdown();
  auto box = std::make_shared<tindral::test_support::ReplyBox>();
  shell::CommandCall rename_call = tindral::test_support::make_call(
      "auto_rename_file", json{{"oldPath", text_of(old_path)}, {"newFilename", "b.txt"}},
      tindral::test_support::reply_into(box), engine_states());
  // Reading the arguments alone succeeds and returns the step without touching the disk.
  Result<BlockingStep> step = auto_rename_file(rename_call);
  ASSERT_TRUE(step.ok()) << step.error().text;
  answer_after_blocking_step(std::move(step).value(), std::move(rename_call), runtime);
  // Work that was never delivered must still answer the call, with "background task failed" after
  // the rename prefix, and neither file changes.
  EXPECT_EQ(box->wait().payload, "Failed to rename file on disk: background task failed");
  EXPECT_EQ(read_file(old_path), "a");
  EXPECT_FALSE(std::filesystem::exists(folder / "b.txt"));
}

}  // namespace
}  // namespace tindral::ipc
