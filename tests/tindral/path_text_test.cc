/*
 * Tests how a path's file name and extension are taken out, first as raw bytes and then as text.
 * file_name_bytes gives the last ordinary component, and is empty when the path ends in a root, a
 * prefix, a .. component or nothing at all. extension_bytes gives what follows the last dot of a
 * name, unless that dot starts the name. The text forms convert name and extension separately, so
 * bytes that will not convert blank only the part that holds them, and the extension comes out
 * lower-cased.
 */
#include "tindral/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tindral {
namespace {

using platform::PathStyle;

struct NameRow {
  const char* name;
  PathStyle style;
  std::string path;
  std::string file_name;
};

TEST(FileNameBytes, IsTheLastOrdinaryComponent) {
  // A trailing . is dropped and the name before it is used, but a trailing .. gives no name. A
  // verbatim path keeps its . as a component, so it gives no name either.
  const NameRow rows[] = {
      {"posix plain", PathStyle::kPosix, "/home/a/report.PDF", "report.PDF"},
      {"posix trailing separators", PathStyle::kPosix, "/home/a//", "a"},
      {"posix root", PathStyle::kPosix, "/", ""},
      {"posix trailing dot", PathStyle::kPosix, "a/.", "a"},
      {"posix lone dot", PathStyle::kPosix, ".", ""},
      {"posix dot dot", PathStyle::kPosix, "a/..", ""},
      {"posix backslash is a name byte", PathStyle::kPosix, "/x/C:\\a.txt", "C:\\a.txt"},
      {"posix empty", PathStyle::kPosix, "", ""},
      {"windows plain", PathStyle::kWindows, "C:\\Users\\a.txt", "a.txt"},
      {"windows slashes", PathStyle::kWindows, "C:/Users/a.txt", "a.txt"},
      {"windows drive root", PathStyle::kWindows, "C:\\", ""},
      {"windows bare drive", PathStyle::kWindows, "D:", ""},
      {"windows drive relative", PathStyle::kWindows, "D:a.txt", "a.txt"},
      {"windows dot after root", PathStyle::kWindows, "C:\\a\\.\\", "a"},
      {"windows unc share", PathStyle::kWindows, "\\\\server\\share", ""},
      {"windows unc file", PathStyle::kWindows, "\\\\server\\share\\f.txt", "f.txt"},
      {"windows device", PathStyle::kWindows, "\\\\.\\COM1", ""},
      {"windows verbatim keeps dot", PathStyle::kWindows, "\\\\?\\C:\\a\\.", ""},
      {"windows verbatim slash is a name byte", PathStyle::kWindows, "\\\\?\\C:\\a/b", "a/b"},
      {"windows relative dot", PathStyle::kWindows, ".\\", ""},
  };
  for (const NameRow& row : rows) {
    EXPECT_EQ(file_name_bytes(row.path, row.style), row.file_name) << row.name;
  }
}

TEST(ExtensionBytes, FollowsTheLastDotUnlessItLeads) {
  const struct {
    const char* name;
    std::string_view file_name;
    std::string_view extension;
  } rows[] = {
      {"upper case kept", "report.PDF", "PDF"},
      {"last dot wins", "archive.tar.GZ", "GZ"},
      {"leading dots", "..notes", "notes"},
      {"no dot", "README", ""},
      {"trailing dot", "name.", ""},
      {"dot name", ".env", ""},
      {"empty", "", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(extension_bytes(row.file_name), row.extension) << row.name;
}

struct TextRow {
  const char* name;
  PathStyle style;
  std::string path;
  std::string file_name;
  std::string extension;
};

TEST(FileNameText, ConvertsNameAndExtensionSeparatelyAndStrictly) {
  // "\xED\xA0\x80" is the WTF-8 form of the unpaired surrogate U+D800 that a
  // Windows name may hold; "\xFF" is a Linux name byte that is no UTF-8.
  const TextRow rows[] = {
      {"extension lower-cased", PathStyle::kWindows, "C:\\x\\Report.PDF", "Report.PDF", "pdf"},
      {"non-ASCII extension lower-cased", PathStyle::kPosix, "/x/summer.ÉTÉ", "summer.ÉTÉ", "été"},
      {"surrogate before the dot", PathStyle::kWindows, "C:\\x\\a\xED\xA0\x80z.TXT", "", "txt"},
      {"surrogate after the dot", PathStyle::kWindows, "C:\\x\\ab.t\xED\xA0\x80", "", ""},
      {"bad byte before the dot", PathStyle::kPosix, "/x/\xFF.Log", "", "log"},
      {"no name", PathStyle::kWindows, "C:\\", "", ""},
  };
  // With the surrogate before the dot, the name fails to convert and comes out empty, yet the
  // extension TXT converts on its own and becomes txt. With the surrogate after the dot, the name
  // and the extension both come out empty.
  for (const TextRow& row : rows) {
    EXPECT_EQ(file_name_text(row.path, row.style), row.file_name) << row.name;
    EXPECT_EQ(extension_text(row.path, row.style), row.extension) << row.name;
  }
}

}  // namespace
}  // namespace tindral
