/*
 * Tests the total order on paths in Windows and POSIX styles, the fast order that may take its
 * place on plain paths, and the test that decides which paths are plain. Each table row states how
 * a should compare with b. check runs compare_paths both ways round and, when both paths pass
 * is_plain_path, runs plain_path_less both ways as well. check_all counts the rows that reached
 * the fast order, so a table left with too few plain paths fails instead of quietly skipping that
 * check. A sort of a small tree and a table of plain and non-plain paths follow.
 */
#include "tindral/path_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <span>
#include <string>
#include <vector>

namespace tindral {
namespace {

using platform::PathStyle;

// Turns an ordering into a word, so failure messages show less, equal or greater.
const char* order_name(std::strong_ordering o) { return o < 0 ? "less" : o > 0 ? "greater" : "equal"; }

struct OrderCase {
  const char* name;
  std::string a;
  std::string b;
  std::strong_ordering expected;
};

// Checks the row with compare_paths and, when both paths are plain, with
// the fast order too, which must give the same answer both ways round.
// Returns whether the fast order was checked.
bool check(const OrderCase& row, PathStyle style) {
  EXPECT_STREQ(order_name(compare_paths(row.a, row.b, style)), order_name(row.expected))
      << row.name << ": " << row.a << " vs " << row.b;
  // The order is antisymmetric.
  EXPECT_STREQ(order_name(compare_paths(row.b, row.a, style)), order_name(0 <=> row.expected))
      << row.name << " (swapped): " << row.b << " vs " << row.a;
  // A fast-order answer means nothing for a path the fast order does not admit, so such rows stop
  // here and report false.
  if (!is_plain_path(row.a, style) || !is_plain_path(row.b, style)) return false;
  // plain_path_less is a strict less-than, so on an equal row both directions must be false, and
  // on a less row only the first direction is true.
  EXPECT_EQ(plain_path_less(row.a, row.b, style), row.expected < 0)
      << row.name << " (fast order): " << row.a << " vs " << row.b;
  EXPECT_EQ(plain_path_less(row.b, row.a, style), row.expected > 0)
      << row.name << " (fast order, swapped): " << row.b << " vs " << row.a;
  return true;
}

// Checks every row and that enough of them reach the fast order for its
// check to mean something.
void check_all(std::span<const OrderCase> rows, PathStyle style, int least_plain) {
  // A row counts once its paths are plain, whether or not its fast-order checks passed; the count
  // only guards against a table with too few plain rows.
  int plain = 0;
  for (const OrderCase& row : rows) plain += check(row, style) ? 1 : 0;
  EXPECT_GE(plain, least_plain) << "rows whose paths are both plain";
}

// Short names keep each table row on one line.
constexpr auto kLess = std::strong_ordering::less;
constexpr auto kEqual = std::strong_ordering::equal;
constexpr auto kGreater = std::strong_ordering::greater;

TEST(PathOrderTest, WindowsCases) {
  // Prefix kinds rank, as the chained rows show: verbatim name, verbatim UNC, verbatim drive,
  // device, UNC, then plain drive. Names compare by code point, so U+FF01 comes before U+1F600
  // even though U+1F600 starts with a UTF-16 unit 0xD83D below 0xFF01. A component that ends ranks
  // below any byte that carries on, so "C:\a\b" comes before "C:\a" followed by 0x01. An unpaired
  // surrogate, written as three bytes, compares as U+D800: after U+D7FF and before U+E000.
  const OrderCase cases[] = {
      {"fewer components first", "C:\\a\\z.txt", "C:\\a b.txt", kLess},
      {"space before full stop", "C:\\a b.txt", "C:\\a.txt", kLess},
      {"capital before small", "C:\\B.txt", "C:\\a.txt", kLess},
      {"drive decides first", "c:\\x\\b.txt", "D:\\a.txt", kLess},
      {"drive letter case does not count", "c:\\a.txt", "C:\\a.txt", kEqual},
      {"name case counts", "C:\\A.txt", "C:\\a.txt", kLess},
      {"code point, not UTF-16 unit", "C:\\\uFF01", "C:\\\U0001F600", kLess},
      {"proper beginning first", "C:\\ab", "C:\\abc", kLess},
      {"component ends before a longer name", "C:\\a\\z", "C:\\ab", kLess},
      {"separators are alike", "C:/a/b", "C:\\a\\b", kEqual},
      {"repeated and trailing separators dropped", "C:\\\\a\\\\b\\", "C:\\a\\b", kEqual},
      {"inner full stop dropped", "C:\\a\\.\\b", "C:\\a\\b", kEqual},
      {"parent kept", "C:\\a\\..\\b", "C:\\b", kLess},
      {"parent before names", "C:\\..", "C:\\a", kLess},
      {"root before names", "C:\\a", "C:a", kLess},
      {"drive-relative full stop dropped", "C:.\\a", "C:a", kEqual},
      {"leading full stop kept", ".\\a", "a", kLess},
      {"leading full stop before parent", ".\\b", "..\\a", kLess},
      {"full stop after root dropped", "\\.\\a", "\\a", kEqual},
      {"prefix before root", "C:\\a", "\\a", kLess},
      {"root before relative", "\\z", "a", kLess},
      {"empty path first", "", "a", kLess},
      {"verbatim name before verbatim unc", "\\\\?\\zzz\\a", "\\\\?\\UNC\\a\\b", kLess},
      {"verbatim unc before verbatim drive", "\\\\?\\UNC\\z\\z", "\\\\?\\A:\\a", kLess},
      {"verbatim drive before device", "\\\\?\\Z:\\a", "\\\\.\\A", kLess},
      {"device before unc", "\\\\.\\Z", "\\\\a\\a", kLess},
      {"unc before drive", "\\\\z\\z\\a", "A:\\a", kLess},
      {"verbatim drive letter case does not count", "\\\\?\\c:\\a", "\\\\?\\C:\\a", kEqual},
      {"verbatim drive differs from plain drive", "\\\\?\\C:\\a", "C:\\a", kLess},
      {"unc by server", "\\\\a\\z\\x", "\\\\b\\a\\x", kLess},
      {"unc by share", "\\\\s\\a\\z", "\\\\s\\b\\a", kLess},
      {"unc server case counts", "\\\\S\\a", "\\\\s\\a", kLess},
      {"unc root is implicit", "\\\\s\\a", "\\\\s\\a\\", kEqual},
      {"device root is implicit", "\\\\.\\COM1", "\\\\.\\COM1\\", kEqual},
      {"device by name", "\\\\.\\COM1", "\\\\.\\COM2", kLess},
      {"verbatim name by name", "\\\\?\\a", "\\\\?\\b", kLess},
      {"verbatim keeps full stop", "\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\b", kLess},
      {"verbatim slash is part of a name", "\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b", kGreater},
      {"verbatim drops empty names", "\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\b", kEqual},
      {"verbatim without root sorts first", "\\\\?\\C:", "\\\\?\\C:\\", kLess},
      {"unpaired surrogate by its own value", "C:\\\xED\xA0\x80", "C:\\\uE000", kLess},
      {"unpaired surrogate after BMP below it", "C:\\\uD7FF", "C:\\\xED\xA0\x80", kLess},
      {"equal paths", "C:\\a\\b.txt", "C:\\a\\b.txt", kEqual},
      {"first difference beyond a word", "C:\\shared long folder\\b", "C:\\shared long folder\\a", kGreater},
      {"drive letter case then names", "c:\\b", "C:\\a\\z", kGreater},
      {"separator below a control character", "C:\\a\\b", "C:\\a\x01", kLess},
  };
  // The bound is a floor, not a count: adding plain rows keeps the test passing, while dropping
  // below 14 fails it.
  check_all(cases, PathStyle::kWindows, /*least_plain=*/14);
}

TEST(PathOrderTest, PosixCases) {
  // Under POSIX style a backslash and a colon are ordinary name bytes, and bytes that are not
  // UTF-8 compare by raw value, so 0x7F comes before 0xFF. In "/a/..b" against "/a/.b", the second
  // byte is a full stop (0x2E) against b (0x62), so the first path is less.
  const OrderCase cases[] = {
      {"fewer components first", "/a/z.txt", "/a b.txt", kLess},
      {"space before full stop", "/a b.txt", "/a.txt", kLess},
      {"capital before small", "/B.txt", "/a.txt", kLess},
      {"backslash is part of a name", "/a\\b", "/a/b", kGreater},
      {"drive-like name is a name", "/c:/b", "/C:/a", kGreater},
      {"repeated and trailing separators dropped", "//a//b/", "/a/b", kEqual},
      {"inner full stop dropped", "/a/./b", "/a/b", kEqual},
      {"leading full stop kept", "./a", "a", kLess},
      {"parent kept", "/a/../b", "/b", kLess},
      {"root before relative", "/z", "a", kLess},
      {"proper beginning first", "/ab", "/abc", kLess},
      {"four-byte after three-byte", "/\uFF01", "/\U0001F600", kLess},
      {"bytes that are not UTF-8 by value", "/\x7F", "/\xFF", kLess},
      {"common beginning then a shorter path", "/home/u/docs/", "/home/u/docs/a", kLess},
      {"common beginning within a name", "/home/u/ab/x", "/home/u/a/x", kGreater},
      {"separator below a control character", "/a/b", "/a\x01", kLess},
      {"first difference beyond a word", "/shared long folder/b/c", "/shared long folder/a", kGreater},
      {"names beginning with dots are names", "/a/..b", "/a/.b", kLess},
  };
  check_all(cases, PathStyle::kPosix, /*least_plain=*/10);
}

// path_less orders a list the same way whichever order it starts in; equal
// paths stay neighbours.
TEST(PathOrderTest, SortsATree) {
  // The expected order: "C:\a\z.txt" comes first because component a is a proper beginning of "a
  // b.txt". Inside C:\b, component c comes before "c.txt" for the same reason, and "c.txt" comes
  // before "é.txt" because c (0x63) is below é (U+00E9).
  const std::vector<std::string> sorted = {
      "C:\\a\\z.txt", "C:\\a b.txt",       "C:\\a.txt", "C:\\b\\c\\d.txt",
      "C:\\b\\c.txt", "C:\\b\\\u00E9.txt", "D:\\a.txt",
  };
  // A fixed shuffle makes any failure repeat on every run.
  std::vector<std::string> shuffled = {sorted[4], sorted[6], sorted[0], sorted[5],
                                       sorted[2], sorted[1], sorted[3]};
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return path_less(a, b, PathStyle::kWindows); });
  EXPECT_EQ(shuffled, sorted);
  // The reversed list gives the fast order a different start. Every path here is a plain drive
  // path, so the fast order admits them all.
  std::reverse(shuffled.begin(), shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
    return plain_path_less(a, b, PathStyle::kWindows);
  });
  EXPECT_EQ(shuffled, sorted) << "the fast order";
}

// The fast order is right only on the paths it admits: any form whose
// components path order would parse must be turned away.
TEST(PathOrderTest, PlainPaths) {
  // As the rows show, a plain path is absolute, with single separators, no trailing separator and
  // no . or .. component; a root alone is plain. On Windows it must also start with a drive letter
  // and use backslashes only, which rules out bare drives, UNC, verbatim and driveless rooted
  // paths.
  const struct {
    const char* name;
    PathStyle style;
    std::string path;
    bool plain;
  } cases[] = {
      {"posix names below the root", PathStyle::kPosix, "/home/u/a.txt", true},
      {"posix root alone", PathStyle::kPosix, "/", true},
      {"posix names that begin with dots", PathStyle::kPosix, "/a/..b/.c", true},
      {"posix backslash is part of a name", PathStyle::kPosix, "/a\\b", true},
      {"posix relative", PathStyle::kPosix, "a/b", false},
      {"posix empty", PathStyle::kPosix, "", false},
      {"posix repeated separator", PathStyle::kPosix, "/a//b", false},
      {"posix trailing separator", PathStyle::kPosix, "/a/", false},
      {"posix inner full stop", PathStyle::kPosix, "/a/./b", false},
      {"posix final full stop", PathStyle::kPosix, "/a/.", false},
      {"posix parent", PathStyle::kPosix, "/a/../b", false},
      {"posix final parent", PathStyle::kPosix, "/a/..", false},
      {"windows names below a drive root", PathStyle::kWindows, "C:\\a\\b.txt", true},
      {"windows small drive letter", PathStyle::kWindows, "d:\\a", true},
      {"windows drive root alone", PathStyle::kWindows, "C:\\", true},
      {"windows slash", PathStyle::kWindows, "C:\\a/b", false},
      {"windows bare drive", PathStyle::kWindows, "C:a", false},
      {"windows drive that is no letter", PathStyle::kWindows, "1:\\a", false},
      {"windows unc", PathStyle::kWindows, "\\\\s\\h\\a", false},
      {"windows verbatim", PathStyle::kWindows, "\\\\?\\C:\\a", false},
      {"windows root without drive", PathStyle::kWindows, "\\a", false},
      {"windows repeated separator", PathStyle::kWindows, "C:\\a\\\\b", false},
      {"windows trailing separator", PathStyle::kWindows, "C:\\a\\", false},
      {"windows inner full stop", PathStyle::kWindows, "C:\\a\\.\\b", false},
      {"windows parent", PathStyle::kWindows, "C:\\a\\..", false},
  };
  for (const auto& row : cases) EXPECT_EQ(is_plain_path(row.path, row.style), row.plain) << row.name;
}

}  // namespace
}  // namespace tindral
