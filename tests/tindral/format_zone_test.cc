// The date text under chosen zones. The zone comes from TZ, which only the
// POSIX C library reads, so this suite runs in the Linux build.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/fs.h"
#include "support/temp_folder.h"
#include "tindral/format.h"
#include "tindral/index_engine.h"
#include "tindral/search_files.h"

namespace tindral {
namespace {

// File times count 100 ns ticks, ten million to the second.
constexpr int64_t kTicksPerSecond = 10000000;

int64_t file_time_of(int64_t unix_seconds, int64_t extra_ticks = 0) {
  return platform::kUnixEpochFileTime + unix_seconds * kTicksPerSecond + extra_ticks;
}

class ZoneTest : public ::testing::Test {
 protected:
  // Clears TZ and makes the C library re-read it, so a zone set here does not carry into later
  // tests.
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  static void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    // tzset makes the C library take the new TZ before the next conversion.
    tzset();
  }
};

struct ZoneCase {
  const char* name;
  const char* tz;
  int64_t file_time;
  std::string expected;
};

TEST_F(ZoneTest, Cases) {
  const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
  // POSIX offsets count hours west of UTC, so XXX-2 is two hours ahead: -1800 s is 23:30 on 31 Dec
  // 1969 in UTC and 01:30 on 1 Jan 1970 there. XXX5 puts the epoch at 19:00 the day before.
  // kCentralEurope is one hour ahead in winter and two in summer, from the last Sunday of March to
  // the last Sunday of October, so 12:00 UTC shows as 01:00 PM in January and 02:00 PM in July.
  const ZoneCase cases[] = {
      {"example", "UTC0", file_time_of(1709647679), "05 Mar 2024, 02:07 PM"},
      {"just after midnight", "UTC0", file_time_of(1704067500), "01 Jan 2024, 12:05 AM"},
      {"just after noon", "UTC0", file_time_of(1704110700), "01 Jan 2024, 12:05 PM"},
      {"last tenth of a day", "UTC0", file_time_of(1704153599, 9000000), "01 Jan 2024, 11:59 PM"},
      {"file time zero", "UTC0", 0, "01 Jan 1601, 12:00 AM"},
      {"before 1970", "UTC0", file_time_of(-14182980), "20 Jul 1969, 08:17 PM"},
      {"before 1970 into 1970 by the offset", "XXX-2", file_time_of(-1800), "01 Jan 1970, 01:30 AM"},
      {"west of UTC back into the day before", "XXX5", file_time_of(0), "31 Dec 1969, 07:00 PM"},
      {"winter time", kCentralEurope, file_time_of(1704110400), "01 Jan 2024, 01:00 PM"},
      {"summer time", kCentralEurope, file_time_of(1719835200), "01 Jul 2024, 02:00 PM"},
      {"year after 9999", "UTC0", file_time_of(253402300800), "01 Jan +10000, 12:00 AM"},
      {"largest file time", "UTC0", std::numeric_limits<int64_t>::max(), "14 Sep +30828, 02:48 AM"},
      {"smallest file time", "UTC0", std::numeric_limits<int64_t>::min(), "19 Apr -27627, 09:11 PM"},
  };
  for (const auto& row : cases) {
    use_zone(row.tz);
    EXPECT_EQ(format_modified_date(row.file_time), row.expected) << row.name;
  }
}

// A search reads the zone once for all its records, and the next search
// reads it again.
TEST_F(ZoneTest, ZoneChangedBetweenTwoSearchesTakesEffect) {
  test_support::TempFolder tree;
  for (const char* name : {"a.txt", "b/c.txt", "b/d.txt"}) tree.file(name);
  const Result<platform::FileMetadata> metadata = platform::file_metadata(tree.path("a.txt"));
  ASSERT_TRUE(metadata.ok());
  IndexEngine engine;
  // Offsets of 0, +9 and -5 hours lie 9 and 14 hours apart, so the minute-level dates of
  // neighbouring zones must differ.
  const char* zones[] = {"UTC0", "XXX-9", "YYY+5"};
  std::vector<std::string> dates;
  for (const char* zone : zones) {
    // TZ alone, without tzset: the search itself must read the new zone.
    setenv("TZ", zone, 1);
    const SearchResponse response = run_search(engine, tree.root_text(), "a", std::nullopt);
    ASSERT_EQ(response.results.size(), 1u) << zone;
    // The expected text comes from format_modified_date on the file's own write time under the
    // same TZ, so what is checked is the zone the search used, not a fixed date.
    EXPECT_EQ(response.results[0].modified_date, format_modified_date(metadata->last_write_file_time))
        << zone;
    dates.push_back(response.results[0].modified_date);
  }
  EXPECT_NE(dates[0], dates[1]);
  EXPECT_NE(dates[1], dates[2]);
}

}  // namespace
}  // namespace tindral
