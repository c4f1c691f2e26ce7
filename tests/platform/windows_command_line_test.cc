/*
 * Checks how a program and its arguments are joined into one Windows command-line string. An
 * argument is quoted only when it is empty or holds a blank or a tab. A quote is escaped with a
 * backslash, and any run of backslashes is doubled only when a quote follows it, whether that
 * quote is part of the text or is the closing one added by quoting. append_windows_argument builds
 * the same line one argument at a time.
 */
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tindral::platform {
namespace {

// One case: the name reported on failure, the program, its arguments and the exact line expected.
struct Row {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string expected;
};

TEST(WindowsCommandLineTest, QuotingRules) {
  const Row rows[] = {
      {"plain arguments stay bare", "prog", {"a", "b"}, "prog a b"},
      {"no arguments", "prog", {}, "prog"},
      {"blank quotes the argument", "prog", {"a b"}, "prog \"a b\""},
      {"tab quotes the argument", "prog", {"a\tb"}, "prog \"a\tb\""},
      {"empty argument is an empty pair of quotes", "prog", {""}, "prog \"\""},
      {"embedded quote is escaped", "prog", {"a\"b"}, "prog a\\\"b"},
      {"backslashes before a quote are doubled", "prog", {"a\\\"b"}, "prog a\\\\\\\"b"},
      {"inner backslashes stay single", "prog", {"C:\\a b\\c.txt"}, "prog \"C:\\a b\\c.txt\""},
      {"trailing backslash of a bare argument stays", "prog", {"C:\\dir\\"}, "prog C:\\dir\\"},
      {"trailing backslashes doubled when quoted", "prog", {"C:\\my dir\\\\"}, "prog \"C:\\my dir\\\\\\\\\""},
      {"quote and blank together", "prog", {"say \"hi\""}, "prog \"say \\\"hi\\\"\""},
      {"shell characters need no quotes", "prog", {"a&b|c^d%e%"}, "prog a&b|c^d%e%"},
      {"select then a path with blanks",
       "explorer",
       {"/select,", "C:\\Users\\Me\\My File.txt"},
       "explorer /select, \"C:\\Users\\Me\\My File.txt\""},
      {"program path with blanks is quoted",
       "C:\\Program Files\\x.exe",
       {"a"},
       "\"C:\\Program Files\\x.exe\" a"},
  };
  // The program goes through the same quoting as the arguments, which is why a program path with a
  // blank comes out quoted.
  for (const Row& row : rows) {
    EXPECT_EQ(windows_command_line(row.program, row.args), row.expected) << row.name;
  }
}

// The first argument is written with no leading blank, and each later one adds exactly one blank
// before itself.
TEST(WindowsCommandLineTest, AppendSeparatesWithOneBlank) {
  std::string line;
  append_windows_argument(line, "first");
  EXPECT_EQ(line, "first");
  // An empty argument still takes up a place on the line, as "".
  append_windows_argument(line, "");
  append_windows_argument(line, "x y");
  EXPECT_EQ(line, "first \"\" \"x y\"");
}

}  // namespace
}  // namespace tindral::platform
