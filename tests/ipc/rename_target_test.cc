/*
 * Table-driven tests of three path helpers used for renaming. folder_of takes the folder part of a
 * path under Windows or POSIX rules. is_plain_file_name accepts only a single ordinary name.
 * rename_target joins a folder and a new name with a separator only where one is missing.
 */
#include "ipc/rename_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tindral::ipc {
namespace {

using platform::PathStyle;

// nullopt means there is no folder to take: a root, drive or share on its own, or an empty path.
// "" means a bare name with no folder part. Roots keep their separator ("C:\\", "\\", "/", and a
// UNC share with its trailing backslash), while ordinary folders drop the trailing separator.
TEST(FolderOfTest, WindowsAndPosixRules) {
  struct Row {
    const char* name;
    PathStyle style;
    const char* path;
    std::optional<std::string> folder;
  };
  const Row rows[] = {
      {"file in a folder", PathStyle::kWindows, "C:\\dir\\a.txt", "C:\\dir"},
      {"forward slashes", PathStyle::kWindows, "C:/dir/a.txt", "C:/dir"},
      {"file at the drive root", PathStyle::kWindows, "C:\\a.txt", "C:\\"},
      {"trailing separator adds no component", PathStyle::kWindows, "C:\\dir\\sub\\", "C:\\dir"},
      {"repeated separators", PathStyle::kWindows, "C:\\dir\\\\a.txt", "C:\\dir"},
      {"drive-relative file", PathStyle::kWindows, "C:a.txt", "C:"},
      {"bare file name", PathStyle::kWindows, "a.txt", ""},
      {"rooted without drive", PathStyle::kWindows, "\\a.txt", "\\"},
      {"UNC share file", PathStyle::kWindows, "\\\\server\\share\\a.txt", "\\\\server\\share\\"},
      {"drive root", PathStyle::kWindows, "C:\\", std::nullopt},
      {"drive alone", PathStyle::kWindows, "C:", std::nullopt},
      {"root alone", PathStyle::kWindows, "\\", std::nullopt},
      {"UNC share alone", PathStyle::kWindows, "\\\\server\\share", std::nullopt},
      {"empty", PathStyle::kWindows, "", std::nullopt},
      {"posix file", PathStyle::kPosix, "/home/u/a.txt", "/home/u"},
      {"posix file at the root", PathStyle::kPosix, "/a.txt", "/"},
      {"posix backslash is a name character", PathStyle::kPosix, "/home/a\\b.txt", "/home"},
      {"posix root", PathStyle::kPosix, "/", std::nullopt},
      {"posix bare name", PathStyle::kPosix, "a.txt", ""},
      {"posix dot components add nothing", PathStyle::kPosix, "/home/./a.txt", "/home"},
      {"posix leading dot is kept", PathStyle::kPosix, "./a.txt", "."},
  };
  for (const Row& row : rows) {
    // folder_of returns a view; it is copied into a string only for the comparison.
    const std::optional<std::string_view> folder = folder_of(row.path, row.style);
    ASSERT_EQ(folder.has_value(), row.folder.has_value()) << row.name;
    if (folder) {
      EXPECT_EQ(std::string(*folder), *row.folder) << row.name;
    }
  }
}

// No path style is passed, and both '\\' and '/' are refused, as is a drive prefix. Leading dots
// are allowed except for the names "." and "..", so "..." passes.
TEST(PlainFileNameTest, OnlyOneOrdinaryComponent) {
  struct Row {
    const char* name;
    const char* candidate;
    bool plain;
  };
  const Row rows[] = {
      {"ordinary", "report 2024.pdf", true},
      {"leading dot", ".hidden", true},
      {"three dots", "...", true},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"climbs out", "..\\evil.txt", false},
      {"climbs out with slash", "../evil.txt", false},
      {"subfolder", "sub\\a.txt", false},
      {"subfolder with slash", "sub/a.txt", false},
      {"drive", "D:a.txt", false},
      {"drive root", "D:\\a.txt", false},
      {"trailing separator", "a.txt/", false},
  };
  for (const Row& row : rows) EXPECT_EQ(is_plain_file_name(row.candidate), row.plain) << row.name;
}

// A separator is added only when the folder is non-empty and does not already end in one, or in a
// Windows drive colon. The Windows style always adds '\\', even after a folder written with '/'.
// The POSIX style treats "C:" as a plain name, so it gets "/".
TEST(RenameTargetTest, SeparatorOnlyWhereNeeded) {
  struct Row {
    const char* name;
    PathStyle style;
    const char* folder;
    const char* target;
  };
  const Row rows[] = {
      {"folder", PathStyle::kWindows, "C:\\dir", "C:\\dir\\new.txt"},
      {"drive root", PathStyle::kWindows, "C:\\", "C:\\new.txt"},
      {"drive alone", PathStyle::kWindows, "C:", "C:new.txt"},
      {"forward slash folder", PathStyle::kWindows, "C:/dir", "C:/dir\\new.txt"},
      {"empty folder", PathStyle::kWindows, "", "new.txt"},
      {"posix folder", PathStyle::kPosix, "/home", "/home/new.txt"},
      {"posix root", PathStyle::kPosix, "/", "/new.txt"},
      {"posix drive-like folder", PathStyle::kPosix, "C:", "C:/new.txt"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(rename_target(row.folder, "new.txt", row.style), row.target) << row.name;
}

}  // namespace
}  // namespace tindral::ipc
