// The file-system plugin's commands inside and outside their scope.
#include "shell/plugins/fs_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_folder.h"

namespace tindral::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::text_of;

// The scope allows the app folder and everything below it except "private", and a file outside the
// scope stands ready to show any leak.
class FsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::weakly_canonical(temp_.root());
    app_ = root_ / "app";
    fs::create_directories(app_ / "sub");
    fs::create_directories(root_ / "elsewhere");
    // Binary mode keeps "\r\n" as written, so the line reader has to handle both line endings.
    std::ofstream(app_ / "lines.txt", std::ios::binary) << "one\r\ntwo\nthree";
    // The explicit length keeps the leading NUL, which the literal alone would cut off at zero
    // bytes.
    std::ofstream(app_ / "bytes.bin", std::ios::binary) << std::string("\x00\xff\x7f", 3);
    std::ofstream(root_ / "elsewhere" / "secret.txt") << "secret";
    Scope scope;
    scope.allow = {{{"path", "$APPDATA"}}, {{"path", "$APPDATA/**"}}};
    // The deny wins over the broader allow for anything under "private".
    scope.deny = {{{"path", "$APPDATA/private/**"}}};
    commands_ = std::make_unique<FsCommands>(scope, [this](const std::string& v) -> Result<std::string> {
      if (v == "$APPDATA") return text_of(app_);
      return Error::plain("unknown " + v);
    });
  }

  // A command the plugin does not know returns nullopt; that fails the expectation and comes back
  // as an error, so callers always get a Result.
  Result<json> run(const std::string& command, json args) {
    std::optional<Result<json>> r = commands_->run(command, CallArguments(std::move(args)));
    EXPECT_TRUE(r.has_value()) << command;
    if (!r) return Error::plain("no such command");
    return *r;
  }
  // Built by joining, so a name with "../" gives a path that climbs out only in text, for the
  // scope check to catch.
  std::string in_app(const std::string& name) const { return text_of(app_ / name); }

  test_support::TempFolder temp_;
  fs::path root_, app_;
  std::unique_ptr<FsCommands> commands_;
};

TEST_F(FsCommandsTest, CommandsWorkInsideTheScope) {
  Result<json> exists = run("exists", {{"path", in_app("lines.txt")}});
  ASSERT_TRUE(exists.ok());
  EXPECT_EQ(*exists, json(true));
  // A missing file inside the scope gives false, not an error.
  EXPECT_EQ(*run("exists", {{"path", in_app("none.txt")}}), json(false));

  Result<json> text = run("read_text_file", {{"path", in_app("lines.txt")}});
  ASSERT_TRUE(text.ok());
  // The text comes back byte for byte, "\r\n" included.
  EXPECT_EQ(*text, json("one\r\ntwo\nthree"));
  Result<json> bytes = run("read_file", {{"path", in_app("bytes.bin")}});
  ASSERT_TRUE(bytes.ok());
  // Bytes come back as a JSON array of numbers from 0 to 255.
  EXPECT_EQ(*bytes, json({0, 255, 127}));

  Result<json> listing = run("read_dir", {{"path", text_of(app_)}});
  ASSERT_TRUE(listing.ok());
  std::vector<std::string> names;
  for (const auto& e : *listing) names.push_back(e["name"]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bytes.bin", "lines.txt", "sub"}));

  ASSERT_TRUE(run("mkdir", {{"path", in_app("a/b/c")}, {"options", {{"recursive", true}}}}).ok());
  EXPECT_TRUE(fs::is_directory(app_ / "a" / "b" / "c"));
  // Without "recursive", a missing parent folder makes mkdir fail.
  EXPECT_FALSE(run("mkdir", {{"path", in_app("x/y")}}).ok()) << "a missing parent without `recursive`";

  ASSERT_TRUE(run("write_file", {{"path", in_app("out.txt")}, {"contents", "hi"}}).ok());
  // The second write uses "data" (a byte array) instead of "contents" (text); byte 33 is '!', so
  // "hi" with it appended reads "hi!".
  Result<json> appended =
      run("write_file",
          {{"path", in_app("out.txt")}, {"data", json::array({33})}, {"options", {{"append", true}}}});
  ASSERT_TRUE(appended.ok()) << appended.error().text;
  EXPECT_EQ(*run("read_text_file", {{"path", in_app("out.txt")}}), json("hi!"));
}

TEST_F(FsCommandsTest, LinesComeOneByOneUntilDone) {
  Result<json> rid = run("read_text_file_lines", {{"path", in_app("lines.txt")}});
  ASSERT_TRUE(rid.ok());
  std::vector<std::string> lines;
  // Capped at ten calls, so a reader that never reports done cannot loop forever.
  for (int i = 0; i < 10; ++i) {
    Result<json> next = run("read_text_file_lines_next", {{"rid", *rid}});
    ASSERT_TRUE(next.ok());
    if ((*next)["done"].get<bool>()) break;
    lines.push_back((*next)["line"]);
  }
  // Both "\r\n" and "\n" end a line, and the last line is returned even without an ending.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  // Once a reader reports done it is released, and its rid is no longer valid.
  EXPECT_FALSE(run("read_text_file_lines_next", {{"rid", *rid}}).ok()) << "a finished reader is gone";
}

TEST_F(FsCommandsTest, EveryCommandRefusesPathsOutsideTheScope) {
  fs::create_directories(app_ / "private");
  const std::string outside = text_of(root_ / "elsewhere" / "secret.txt");
  // The paths are an absolute path outside, a path that climbs out with "..", a path under the
  // deny, and a relative path.
  const std::vector<std::string> paths = {
      outside,
      in_app("../elsewhere/secret.txt"),
      in_app("private/key"),
      "relative.txt",
  };
  for (const char* command :
       {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines", "write_file"}) {
    for (const std::string& path : paths) {
      // Every command gets the same arguments; only write_file uses "contents".
      Result<json> r = run(command, {{"path", path}, {"contents", "x"}});
      ASSERT_FALSE(r.ok()) << command << " " << path;
      // Each failure must be a scope refusal, so the scope is checked before the command acts on
      // the path.
      EXPECT_TRUE(r.error().text.starts_with("forbidden path")) << command << ": " << r.error().text;
    }
  }
  // Nothing was created under the denied folder, and the file outside still starts with its
  // original 's'.
  EXPECT_FALSE(fs::exists(app_ / "private" / "key"));
  EXPECT_EQ(std::ifstream(root_ / "elsewhere" / "secret.txt").get(), 's');
}

TEST_F(FsCommandsTest, BadArgumentsAndUnknownCommands) {
  EXPECT_FALSE(run("read_file", json::object()).ok());
  EXPECT_FALSE(run("read_file", {{"path", 5}}).ok());
  // 256 does not fit in a byte, so the write is refused.
  EXPECT_FALSE(run("write_file", {{"path", in_app("w")}, {"data", json::array({256})}}).ok());
  // A folder is not a text file.
  EXPECT_FALSE(run("read_text_file", {{"path", text_of(app_ / "sub")}}).ok());
  // An unknown command is declined with nullopt rather than answered with an error.
  EXPECT_FALSE(commands_->run("remove", CallArguments(json{{"path", in_app("lines.txt")}})).has_value());
  // Byte arguments in place of a JSON object reach a known command, which answers with an error.
  EXPECT_FALSE(commands_->run("exists", CallArguments(std::vector<uint8_t>{1, 2})).value().ok());
}

}  // namespace
}  // namespace tindral::shell
