// The Linux build's local time follows TZ, so the zone can be chosen here.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system.h"

namespace tindral::platform {
namespace {

// Keeps the TZ value from before each test and puts it back afterwards, unsetting it if there was
// none, so that a zone chosen here does not reach later tests in the same process.
class LocalTimeTzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the C library reread TZ; without it, later local-time conversions could keep
    // using the zone the last row chose.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LocalTimeTzTest, FollowsTheZoneRules) {
  struct Row {
    const char* name;
    const char* tz;
    int64_t unix_seconds;
    CivilTime expected;
  };
  // The New York rows straddle both changes. In March 01:59:59 is followed by 03:00:00, skipping
  // an hour, and in November 01:59:59 daylight time is followed by 01:00:00 standard time,
  // repeating one.
  const Row rows[] = {
      {"UTC epoch", "UTC", 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC before the epoch", "UTC", -1, {1969, 12, 31, 23, 59, 59}},
      {"UTC year 0", "UTC", -62167219200, {0, 1, 1, 0, 0, 0}},
      {"UTC year 10000", "UTC", 253402300800, {10000, 1, 1, 0, 0, 0}},
      {"India", "Asia/Kolkata", 0, {1970, 1, 1, 5, 30, 0}},
      {"New York, last standard second", "America/New_York", 1710053999, {2024, 3, 10, 1, 59, 59}},
      {"New York, first daylight second", "America/New_York", 1710054000, {2024, 3, 10, 3, 0, 0}},
      {"New York, last daylight second", "America/New_York", 1730613599, {2024, 11, 3, 1, 59, 59}},
      {"New York, back to standard", "America/New_York", 1730613600, {2024, 11, 3, 1, 0, 0}},
  };
  for (const Row& row : rows) {
    // UTC needs no zone file. GTEST_SKIP returns from the whole test, so a missing zone also
    // leaves the rows after it unchecked.
    if (std::string(row.tz) != "UTC" &&
        !std::filesystem::exists(std::string("/usr/share/zoneinfo/") + row.tz)) {
      GTEST_SKIP() << "time zone data for " << row.tz << " is not installed";
    }
    setenv("TZ", row.tz, 1);
    const Result<CivilTime> local = to_local_time(row.unix_seconds);
    ASSERT_TRUE(local.ok()) << row.name << ": " << local.error().text;
    EXPECT_EQ(local->year, row.expected.year) << row.name;
    EXPECT_EQ(local->month, row.expected.month) << row.name;
    EXPECT_EQ(local->day, row.expected.day) << row.name;
    EXPECT_EQ(local->hour, row.expected.hour) << row.name;
    EXPECT_EQ(local->minute, row.expected.minute) << row.name;
    EXPECT_EQ(local->second, row.expected.second) << row.name;
  }
}

TEST_F(LocalTimeTzTest, YearBeyondTheCLibraryFails) {
  setenv("TZ", "UTC", 1);
  // tm_year is an int: about 67 billion years is past what localtime_r holds.
  EXPECT_FALSE(to_local_time(int64_t{1} << 62).ok());
}

}  // namespace
}  // namespace tindral::platform
