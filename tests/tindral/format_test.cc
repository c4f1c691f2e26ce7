/*
 * These are table-driven checks of the text formatters. They cover format_size's unit steps and
 * half-to-even rounding, the flooring of file-time ticks to Unix seconds, and the fixed date
 * layout of format_local_date. They also check that format_modified_date drops the seconds in any
 * zone and still answers at both ends of the 64-bit range.
 */
#include "tindral/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/fs.h"

namespace tindral {
namespace {

struct SizeCase {
  const char* name;
  uint64_t size;
  std::string expected;
};

TEST(FormatSizeTest, Cases) {
  // Units step by 1024, with one decimal for KB and two above, and ties round half to even: 1280
  // is 1.25 KB and shows 1.2, while 1792 is 1.75 and shows 1.8. A value that rounds up to 1024.0
  // keeps its smaller unit, as 1048575 does. (2^53)+1 becomes 2^53 as a double, which is 2^23 =
  // 8388608 GB, and the uint64 maximum shows as 2^34 GB in fixed notation.
  const SizeCase cases[] = {
      {"zero", 0, "0 B"},
      {"one byte", 1, "1 B"},
      {"below a kilobyte", 1023, "1023 B"},
      {"one kilobyte", 1024, "1.0 KB"},
      {"tie rounds down to even", 1280, "1.2 KB"},
      {"tie rounds up to even", 1792, "1.8 KB"},
      {"other tie down", 2304, "2.2 KB"},
      {"other tie up", 3840, "3.8 KB"},
      {"just above a tie", 1281, "1.3 KB"},
      {"just below a tie", 1279, "1.2 KB"},
      {"kilobytes round up into 1024.0", 1048575, "1024.0 KB"},
      {"one megabyte", 1048576, "1.00 MB"},
      {"megabyte tie down", 1179648, "1.12 MB"},
      {"megabyte tie up", 1441792, "1.38 MB"},
      {"megabyte tie 5/8", 1703936, "1.62 MB"},
      {"megabyte tie 7/8", 1966080, "1.88 MB"},
      {"megabytes round up into 1024.00", 1073741823, "1024.00 MB"},
      {"one gigabyte", 1073741824, "1.00 GB"},
      {"many gigabytes", 1000000000000000, "931322.57 GB"},
      {"size rounds to the nearest double first", (uint64_t{1} << 53) + 1, "8388608.00 GB"},
      {"largest size, fixed notation", std::numeric_limits<uint64_t>::max(), "17179869184.00 GB"},
  };
  for (const auto& row : cases) EXPECT_EQ(format_size(row.size), row.expected) << row.name;
}

struct SecondsCase {
  const char* name;
  int64_t file_time;
  int64_t seconds;
};

TEST(UnixSecondsTest, FlooredAndUnclamped) {
  // A file-time tick is 100 ns, so 10,000,000 ticks make a second, and the division floors toward
  // minus infinity: one tick before the epoch gives -1. For the int64 minimum, -922337203685.48 s
  // floors to -922337203686, and less the 11644473600 s from file time zero to 1970 this gives
  // -933981677286.
  const SecondsCase cases[] = {
      {"epoch", platform::kUnixEpochFileTime, 0},
      {"just after the epoch", platform::kUnixEpochFileTime + 9999999, 0},
      {"one second after", platform::kUnixEpochFileTime + 10000000, 1},
      {"one tick before the epoch floors", platform::kUnixEpochFileTime - 1, -1},
      {"whole second before", platform::kUnixEpochFileTime - 10000000, -1},
      {"file time zero", 0, -11644473600},
      {"negative tick floors", -1, -11644473601},
      {"smallest file time", std::numeric_limits<int64_t>::min(), -933981677286},
      {"largest file time", std::numeric_limits<int64_t>::max(), 910692730085},
  };
  for (const auto& row : cases)
    EXPECT_EQ(unix_seconds_from_file_time(row.file_time), row.seconds) << row.name;
}

struct DateCase {
  const char* name;
  platform::CivilTime time;
  std::string expected;
};

TEST(FormatLocalDateTest, Cases) {
  // Hours 0 and 12 both show as 12 with AM or PM, and a seconds value of 60 changes nothing
  // because seconds are not shown. The year is padded to four digits, with a minus sign for
  // negative years and a plus sign above 9999.
  const DateCase cases[] = {
      {"example", {2024, 3, 5, 14, 7, 59}, "05 Mar 2024, 02:07 PM"},
      {"just after midnight", {2024, 1, 1, 0, 5, 0}, "01 Jan 2024, 12:05 AM"},
      {"just after noon", {2024, 12, 31, 12, 5, 0}, "31 Dec 2024, 12:05 PM"},
      {"last minute of a day", {1999, 12, 31, 23, 59, 59}, "31 Dec 1999, 11:59 PM"},
      {"last morning minute", {2000, 2, 29, 11, 59, 0}, "29 Feb 2000, 11:59 AM"},
      {"one in the afternoon", {2000, 4, 9, 13, 0, 0}, "09 Apr 2000, 01:00 PM"},
      {"leap second shown as its minute", {2016, 12, 31, 23, 59, 60}, "31 Dec 2016, 11:59 PM"},
      {"first year of file times", {1601, 1, 1, 0, 0, 0}, "01 Jan 1601, 12:00 AM"},
      {"year padded to four digits", {999, 5, 6, 7, 8, 0}, "06 May 0999, 07:08 AM"},
      {"year zero", {0, 6, 1, 10, 0, 0}, "01 Jun 0000, 10:00 AM"},
      {"largest plain year", {9999, 7, 1, 0, 0, 0}, "01 Jul 9999, 12:00 AM"},
      {"year after 9999 has a plus sign", {10000, 8, 1, 0, 0, 0}, "01 Aug +10000, 12:00 AM"},
      {"negative year padded", {-1, 9, 1, 0, 0, 0}, "01 Sep -0001, 12:00 AM"},
      {"long negative year", {-27627, 10, 20, 21, 11, 0}, "20 Oct -27627, 09:11 PM"},
      {"november", {2023, 11, 2, 3, 4, 0}, "02 Nov 2023, 03:04 AM"},
  };
  for (const auto& row : cases) EXPECT_EQ(format_local_date(row.time), row.expected) << row.name;
}

// Whatever zone the machine is in, the seconds and the fraction of a second
// are dropped, never rounded: the last tick of a minute shows that minute.
TEST(FormatModifiedDateTest, DropsSecondsAndFractions) {
  const int64_t minute = 600000000;                                                 // file-time ticks
  const int64_t start = platform::kUnixEpochFileTime + int64_t{28401120} * minute;  // 2024-01-01 00:00 UTC
  // For each of three consecutive minutes, the last tick must give the same text as the minute's
  // first tick, and the next tick must give a different text.
  for (int64_t i = 0; i < 3; ++i) {
    const int64_t t = start + i * minute;
    const std::string text = format_modified_date(t);
    EXPECT_EQ(format_modified_date(t + minute - 1), text);
    EXPECT_NE(format_modified_date(t + minute), text);
  }
}

// The ends of the file-time range give dates far outside 1601..30827; the
// conversion still answers.
TEST(FormatModifiedDateTest, EndsOfTheRange) {
  EXPECT_NE(format_modified_date(std::numeric_limits<int64_t>::max()).find(" +30828, "), std::string::npos);
  EXPECT_NE(format_modified_date(std::numeric_limits<int64_t>::min()).find(" -27627, "), std::string::npos);
}

}  // namespace
}  // namespace tindral
