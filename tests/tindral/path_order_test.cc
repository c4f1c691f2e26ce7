#include "tindral/path_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

namespace tindral {
namespace {

using platform::PathStyle;

const char* order_name(std::strong_ordering o) { return o < 0 ? "less" : o > 0 ? "greater" : "equal"; }

struct OrderCase {
  const char* name;
  std::string a;
  std::string b;
  std::strong_ordering expected;
};

void check(const OrderCase& row, PathStyle style) {
  EXPECT_STREQ(order_name(compare_paths(row.a, row.b, style)), order_name(row.expected))
      << row.name << ": " << row.a << " vs " << row.b;
  // The order is antisymmetric.
  EXPECT_STREQ(order_name(compare_paths(row.b, row.a, style)), order_name(0 <=> row.expected))
      << row.name << " (swapped): " << row.b << " vs " << row.a;
}

constexpr auto kLess = std::strong_ordering::less;
constexpr auto kEqual = std::strong_ordering::equal;
constexpr auto kGreater = std::strong_ordering::greater;

TEST(PathOrderTest, WindowsCases) {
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
  };
  for (const auto& row : cases) check(row, PathStyle::kWindows);
}

TEST(PathOrderTest, PosixCases) {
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
  };
  for (const auto& row : cases) check(row, PathStyle::kPosix);
}

// path_less orders a list the same way whichever order it starts in; equal
// paths stay neighbours.
TEST(PathOrderTest, SortsATree) {
  const std::vector<std::string> sorted = {
      "C:\\a\\z.txt", "C:\\a b.txt",       "C:\\a.txt", "C:\\b\\c\\d.txt",
      "C:\\b\\c.txt", "C:\\b\\\u00E9.txt", "D:\\a.txt",
  };
  std::vector<std::string> shuffled = {sorted[4], sorted[6], sorted[0], sorted[5],
                                       sorted[2], sorted[1], sorted[3]};
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return path_less(a, b, PathStyle::kWindows); });
  EXPECT_EQ(shuffled, sorted);
}

}  // namespace
}  // namespace tindral
