/*
 * Tests the system helpers: random bytes, page hints that must not change a buffer, threads
 * started with a given stack size, and local time conversion. The zone-rule tests drive
 * internal::apply_zone_rules directly with rule sets built here, so daylight-time cases are
 * checked without depending on the machine's zone. In those rules local time is UTC minus bias
 * minutes, and minus daylight_bias more while daylight time applies. Each change date gives a
 * month, a weekday, a week of the month and an hour.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/internal/zone_rules.h"

namespace tindral::platform {
namespace {

TEST(RandomBytesTest, FillsTheWholeBuffer) {
  // 64 random bytes all zero, or two draws alike, would be a broken source.
  std::array<uint8_t, 64> first{};
  std::array<uint8_t, 64> second{};
  random_bytes(first);
  random_bytes(second);
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<uint8_t, 64>{}));
  random_bytes(std::span<uint8_t>());  // nothing asked, nothing done
}

// Both are hints about how a buffer is backed; neither may change what it
// holds, whatever its alignment and length.
TEST(PageHintsTest, LeaveTheBufferAsItWas) {
  // A 20 MiB buffer filled with a pattern that changes from byte to byte, so a page zeroed or
  // swapped by a hint would no longer compare equal to the copy.
  std::string buffer(size_t{20} << 20, '\0');
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 131 % 251);
  const std::string before = buffer;
  for (const auto& [offset, length] : std::array<std::pair<size_t, size_t>, 4>{
           {{0, buffer.size()}, {1, buffer.size() - 1}, {4095, 3}, {12345, size_t{9} << 20}}}) {
    advise_large_pages(buffer.data() + offset, length);
    populate_pages(buffer.data() + offset, length);
  }
  EXPECT_TRUE(buffer == before);
}

TEST(StartThreadTest, RunsTheBodyAndJoins) {
  std::atomic<bool> ran{false};
  // The body writes ran by reference, so the thread is joined before ran is read and before it
  // goes out of scope.
  Result<Thread> thread = start_thread("worker", 256 * 1024, [&] { ran = true; });
  ASSERT_TRUE(thread.ok()) << thread.error().text;
  thread->join();
  EXPECT_TRUE(ran);
}

// Touches `bytes` of stack, a page at a time, so that a stack smaller than
// asked for overflows.
[[gnu::noinline]] int use_stack(size_t bytes) {
  // Each frame holds a 64 KiB block and writes one byte every 4096, so every page is touched; 6
  // MiB takes 96 nested frames. Adding block[4096] after the recursive call keeps it from being a
  // tail call, so the frames stay on the stack together.
  constexpr size_t kChunk = 64 * 1024;
  volatile char block[kChunk];
  for (size_t i = 0; i < kChunk; i += 4096) block[i] = static_cast<char>(i);
  if (bytes <= kChunk) return block[0];
  return use_stack(bytes - kChunk) + block[4096];
}

TEST(StartThreadTest, ReservesTheStackSizeAsked) {
  // Six MiB of stack: more than the Windows default reservation (1 MiB) and
  // than many pools give, within the 8 MiB asked.
  std::atomic<int> result{-1};
  Result<Thread> thread =
      start_thread("big-stack", 8 * 1024 * 1024, [&] { result = use_stack(6 * 1024 * 1024); });
  ASSERT_TRUE(thread.ok()) << thread.error().text;
  thread->join();
  EXPECT_GE(result.load(), 0);
}

bool same_date(const CivilTime& a, const CivilTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST(LocalTimeTest, IsWithinADayOfUtcForAnyYear) {
  // 146097 days make 400 Gregorian years, so whole cycles shift only the year: 2024 + 95 × 400 =
  // 40024, 2024 − 10 × 400 = −1976, and 2024 − 2 × 400 = 1224.
  constexpr int64_t kGregorianCycle = int64_t{146097} * 86400;  // 400 years
  struct Row {
    const char* name;
    int64_t unix_seconds;
  };
  const Row rows[] = {
      {"the epoch", 0},
      {"2024-07-01 12:00 UTC", 1719835200},
      {"a second before the epoch", -1},
      {"year 40024, past SYSTEMTIME's range", 1719835200 + 95 * kGregorianCycle},
      {"year -1976", 1719835200 - 10 * kGregorianCycle},
      {"year 1224, before 1601", 1719835200 - 2 * kGregorianCycle},
  };
  constexpr int64_t kDay = 86400;
  for (const Row& row : rows) {
    const Result<CivilTime> local = to_local_time(row.unix_seconds);
    ASSERT_TRUE(local.ok()) << row.name << ": " << local.error().text;
    // Whatever the machine's zone, the local date is the UTC date or a
    // neighbour of it.
    const internal::ZoneRules utc;
    // A default ZoneRules is plain UTC here. With an offset of under a day, the local date must be
    // the UTC date of one of these three instants.
    const CivilTime before = *internal::apply_zone_rules(row.unix_seconds - kDay, utc);
    const CivilTime same = *internal::apply_zone_rules(row.unix_seconds, utc);
    const CivilTime after = *internal::apply_zone_rules(row.unix_seconds + kDay, utc);
    EXPECT_TRUE(same_date(*local, before) || same_date(*local, same) || same_date(*local, after))
        << row.name << ": " << local->year << "-" << local->month << "-" << local->day;
    EXPECT_LE(local->hour, 23) << row.name;
    EXPECT_LE(local->minute, 59) << row.name;
  }
}

// Windows' rule sets for a few zones, as GetTimeZoneInformationForYear gives
// them; the Windows layer applies them with this code.
internal::ZoneRules new_york() {
  // This gives UTC−5, and UTC−4 in daylight time. For 1710054000, which is 2024-03-10 07:00 UTC,
  // standard time reads 02:00, the start hour, so the expected local time is 03:00.
  internal::ZoneRules rules;
  rules.bias = 300;
  rules.daylight_bias = -60;
  rules.daylight_date = {.month = 3, .day_of_week = 0, .day = 2, .hour = 2};   // second Sunday of March
  rules.standard_date = {.month = 11, .day_of_week = 0, .day = 1, .hour = 2};  // first Sunday of November
  return rules;
}

internal::ZoneRules london() {
  internal::ZoneRules rules;
  rules.daylight_bias = -60;
  // Bias stays 0. March 2023 has four Sundays, so week 5 means the last one, the 26th; 01:00 UTC
  // that day reads 02:00 in daylight time.
  rules.daylight_date = {.month = 3, .day_of_week = 0, .day = 5, .hour = 1};   // last Sunday of March
  rules.standard_date = {.month = 10, .day_of_week = 0, .day = 5, .hour = 2};  // last Sunday of October
  return rules;
}

internal::ZoneRules sydney() {
  internal::ZoneRules rules;
  // This gives UTC+10, with daylight time running from October to April across the new year, so
  // January is in daylight time and July is not.
  rules.bias = -600;
  rules.daylight_bias = -60;
  rules.daylight_date = {.month = 10, .day_of_week = 0, .day = 1, .hour = 2};
  rules.standard_date = {.month = 4, .day_of_week = 0, .day = 1, .hour = 3};
  return rules;
}

// No change dates are set, so only the bias applies; fixed(1439) at the epoch gives 1969-12-31
// 00:01.
internal::ZoneRules fixed(int32_t bias) {
  internal::ZoneRules rules;
  rules.bias = bias;
  return rules;
}

TEST(ZoneRulesTest, AppliesStandardAndDaylightOffsets) {
  constexpr int64_t kGregorianCycle = int64_t{146097} * 86400;
  struct Row {
    const char* name;
    internal::ZoneRules rules;
    int64_t unix_seconds;
    CivilTime expected;
  };
  const Row rows[] = {
      {"UTC at the epoch", fixed(0), 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC a second before the epoch", fixed(0), -1, {1969, 12, 31, 23, 59, 59}},
      {"India, half-hour offset", fixed(-330), 0, {1970, 1, 1, 5, 30, 0}},
      {"New York, last standard second", new_york(), 1710053999, {2024, 3, 10, 1, 59, 59}},
      {"New York, first daylight second", new_york(), 1710054000, {2024, 3, 10, 3, 0, 0}},
      {"New York, last daylight second", new_york(), 1730613599, {2024, 11, 3, 1, 59, 59}},
      {"New York, first standard second again", new_york(), 1730613600, {2024, 11, 3, 1, 0, 0}},
      {"New York, July in year 40024", new_york(), 1719835200 + 95 * kGregorianCycle, {40024, 7, 1, 8, 0, 0}},
      {"New York, July in year -1976", new_york(), 1719835200 - 10 * kGregorianCycle, {-1976, 7, 1, 8, 0, 0}},
      {"London, fifth Sunday clamps to the last (2023-03-26)", london(), 1679792400, {2023, 3, 26, 2, 0, 0}},
      {"London, a second before", london(), 1679792399, {2023, 3, 26, 0, 59, 59}},
      {"Sydney, January is daylight time", sydney(), 1705276800, {2024, 1, 15, 11, 0, 0}},
      {"Sydney, July is standard time", sydney(), 1719792000, {2024, 7, 1, 10, 0, 0}},
      {"Sydney, daylight time ends", sydney(), 1712419200, {2024, 4, 7, 2, 0, 0}},
      {"Sydney, a second before it ends", sydney(), 1712419199, {2024, 4, 7, 2, 59, 59}},
      {"offset just under a day", fixed(1439), 0, {1969, 12, 31, 0, 1, 0}},
      {"year 0 in UTC", fixed(0), -62167219200, {0, 1, 1, 0, 0, 0}},
      {"year 10000 in UTC", fixed(0), 253402300800, {10000, 1, 1, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    const Result<CivilTime> local = internal::apply_zone_rules(row.unix_seconds, row.rules);
    ASSERT_TRUE(local.ok()) << row.name << ": " << local.error().text;
    const CivilTime& got = *local;
    const CivilTime& want = row.expected;
    EXPECT_EQ(got.year, want.year) << row.name;
    EXPECT_EQ(got.month, want.month) << row.name;
    EXPECT_EQ(got.day, want.day) << row.name;
    EXPECT_EQ(got.hour, want.hour) << row.name;
    EXPECT_EQ(got.minute, want.minute) << row.name;
    EXPECT_EQ(got.second, want.second) << row.name;
  }
}

// These are rejected: a month above 12, a daylight start whose end month is 0, a week past 5, and
// offsets of a whole day either way. The 1439-minute offset above still succeeds.
TEST(ZoneRulesTest, UnusableRulesFail) {
  internal::ZoneRules bad_month = new_york();
  bad_month.daylight_date.month = 13;
  internal::ZoneRules no_end = new_york();
  no_end.standard_date.month = 0;
  internal::ZoneRules bad_week = new_york();
  bad_week.standard_date.day = 6;
  struct Row {
    const char* name;
    internal::ZoneRules rules;
  };
  const Row rows[] = {
      {"month 13", bad_month},
      {"daylight start without an end", no_end},
      {"sixth week", bad_week},
      {"offset of a whole day", fixed(1440)},
      {"offset of a whole day east", fixed(-1440)},
  };
  for (const Row& row : rows) {
    EXPECT_FALSE(internal::apply_zone_rules(1719835200, row.rules).ok()) << row.name;
  }
}

// 253402300800 is the first second of year 10000 and −62135596800 the first second of year 1. One
// second earlier gives year 0, so years run through 0 rather than jumping from 1 to −1.
TEST(ZoneRulesTest, UtcYear) {
  EXPECT_EQ(internal::utc_year(0), 1970);
  EXPECT_EQ(internal::utc_year(-1), 1969);
  EXPECT_EQ(internal::utc_year(253402300799), 9999);
  EXPECT_EQ(internal::utc_year(253402300800), 10000);
  EXPECT_EQ(internal::utc_year(-62135596800), 1);
  EXPECT_EQ(internal::utc_year(-62135596801), 0);
}

}  // namespace
}  // namespace tindral::platform
