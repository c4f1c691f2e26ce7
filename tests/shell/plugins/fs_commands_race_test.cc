// The file-system plugin's commands against a file system that changes under
// them, and against entries that are not files: POSIX only (links and FIFOs
// made at will).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "shell/plugins/fs_commands.h"
#include "support/temp_folder.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class FsCommandsRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::weakly_canonical(temp_.root());
    app_ = root_ / "app";
    fs::create_directories(app_ / "sub");
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(app_ / "sub" / "f.txt") << "inside";
    std::ofstream(app_ / "sub" / "only-inside") << "";
    std::ofstream(root_ / "elsewhere" / "f.txt") << "OUTSIDE";
    Scope scope;
    scope.allow = {{{"path", "$APPDATA"}}, {{"path", "$APPDATA/**"}}};
    commands_ = std::make_unique<FsCommands>(scope, [this](const std::string& v) -> Result<std::string> {
      if (v == "$APPDATA") return app_.string();
      return Error::plain("unknown " + v);
    });
  }

  Result<json> run(const std::string& command, json args) {
    std::optional<Result<json>> r = commands_->run(command, CallArguments(std::move(args)));
    if (!r) return Error::plain("no such command");
    return *r;
  }

  test_support::TempFolder temp_;
  fs::path root_, app_;
  std::unique_ptr<FsCommands> commands_;
};

TEST_F(FsCommandsRaceTest, AFolderSwappedForALinkOutsideIsNeverReadThrough) {
  // "sub" is, in turn, the real folder and a link to "elsewhere"; every
  // swap is a rename, so each check and each open sees one or the other.
  std::error_code ec;
  fs::create_directory_symlink(root_ / "elsewhere", app_ / "sub.link", ec);
  if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string sub = (app_ / "sub").string(), real = (app_ / "sub.real").string(),
                      link = (app_ / "sub.link").string();
    while (!stop.load()) {
      if (rename(sub.c_str(), real.c_str()) != 0) continue;
      if (rename(link.c_str(), sub.c_str()) != 0) continue;
      std::this_thread::yield();
      if (rename(sub.c_str(), link.c_str()) != 0) continue;
      if (rename(real.c_str(), sub.c_str()) != 0) continue;
      std::this_thread::yield();
    }
  });
  const json file = {{"path", (app_ / "sub" / "f.txt").string()}};
  const json folder = {{"path", (app_ / "sub").string()}};
  int outside = 0, inside = 0;
  for (int i = 0; i < 3000; ++i) {
    Result<json> text = run("read_text_file", file);
    if (text.ok()) (*text == json("inside") ? inside : outside)++;
    Result<json> bytes = run("read_file", file);
    if (bytes.ok() && bytes->size() == 7) ++outside;  // "OUTSIDE" has 7 bytes, "inside" 6
    Result<json> rid = run("read_text_file_lines", file);
    if (rid.ok()) {
      Result<json> line = run("read_text_file_lines_next", {{"rid", *rid}});
      if (line.ok() && (*line)["line"] == json("OUTSIDE")) ++outside;
    }
    Result<json> listing = run("read_dir", folder);
    // Only the real folder holds the file a listing of "elsewhere" lacks.
    if (listing.ok()) {
      bool real = false;
      for (const json& entry : *listing) real = real || entry["name"] == json("only-inside");
      if (!real) ++outside;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(outside, 0) << "reads that reached outside the scope, of " << (inside + outside) << " that read";
  EXPECT_GT(inside, 0) << "the race never let a read through: the test shows nothing";
}

TEST_F(FsCommandsRaceTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  const fs::path fifo = app_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* command : {"read_text_file", "read_file", "read_text_file_lines", "read_dir"}) {
    // Run on another thread, so that a read that waits fails this test
    // instead of hanging it; a writer then lets a waiting read go.
    auto reply = std::async(std::launch::async, [&] { return run(command, {{"path", fifo.string()}}); });
    if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << command << " waited on the FIFO";
      std::ofstream(fifo) << "x";
    }
    Result<json> r = reply.get();
    EXPECT_FALSE(r.ok()) << command;
  }
}

TEST_F(FsCommandsRaceTest, ALinkInsideTheScopeToAFileInsideStillReads) {
  std::error_code ec;
  fs::create_symlink(app_ / "sub" / "f.txt", app_ / "alias.txt", ec);
  if (ec) GTEST_SKIP() << "symbolic links cannot be made here: " << ec.message();
  fs::create_symlink(root_ / "elsewhere" / "f.txt", app_ / "escape.txt", ec);
  ASSERT_FALSE(ec);
  Result<json> alias = run("read_text_file", {{"path", (app_ / "alias.txt").string()}});
  ASSERT_TRUE(alias.ok()) << alias.error().text;
  EXPECT_EQ(*alias, json("inside"));
  EXPECT_FALSE(run("read_text_file", {{"path", (app_ / "escape.txt").string()}}).ok());
}

}  // namespace
}  // namespace tindral::shell
