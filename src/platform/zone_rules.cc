/*
 * Converts a UTC instant, in whole seconds since 1970, into a local civil date and time using a
 * zone's bias and optional daylight-saving rules. apply_zone_rules validates both transition dates
 * and places them in the instant's UTC year with transition_seconds. It then shifts each
 * transition to UTC, subtracts the chosen offset, and splits the local seconds into a date and a
 * time of day. The two day-count converters use a year that starts in March.
 */
#include "platform/internal/zone_rules.h"

namespace tindral::platform::internal {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Rounds toward negative infinity, unlike plain division: floor_div(-1, 86400) gives -1, so one
// second before 1970 falls on the previous day.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t year, int month, int day) {
  // Counting January and February in the previous year puts the leap day last. For 1970-01-01 this
  // gives era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = floor_div(year, 400);
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Date {
  int64_t year;
  int month;
  int day;
};

Date civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = floor_div(days, 146097);
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

bool is_valid(const TransitionDate& date) {
  if (date.month < 1 || date.month > 12) return false;
  if (date.hour < 0 || date.hour > 23 || date.minute < 0 || date.minute > 59 || date.second < 0 ||
      date.second > 59 || date.milliseconds < 0 || date.milliseconds > 999) {
    return false;
  }
  // A nonzero year names one fixed date. Year 0 names a yearly rule, where day is the ordinal, 1
  // to 5, of day_of_week within the month.
  if (date.year != 0) return date.day >= 1 && date.day <= days_in_month(date.year, date.month);
  return date.day >= 1 && date.day <= 5 && date.day_of_week >= 0 && date.day_of_week <= 6;
}

// The transition in `year`, as seconds since 1970 of the clock it is stated
// in. Rounded up to a whole second: instants are whole seconds, floored, so a
// second is on the far side once its start is.
int64_t transition_seconds(const TransitionDate& date, int64_t year) {
  int64_t days = 0;
  if (date.year != 0) {
    days = days_from_civil(date.year, date.month, date.day);
  } else {
    const int64_t first = days_from_civil(year, date.month, 1);
    const int first_weekday = static_cast<int>(((first + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    // The first matching weekday plus a week per ordinal. With the month's first day weekday 5 and
    // Sunday (0) wanted, day = 1 + 2 = 3, and ordinal 2 gives 10. Ordinal 5 steps back until it
    // fits, so it means the last one.
    int day = 1 + (date.day_of_week - first_weekday + 7) % 7 + (date.day - 1) * 7;
    while (day > days_in_month(year, date.month)) day -= 7;
    days = first + day - 1;
  }
  return days * kSecondsPerDay + date.hour * 3600 + date.minute * 60 + date.second +
         (date.milliseconds > 0 ? 1 : 0);
}

}  // namespace

int64_t utc_year(int64_t unix_seconds) {
  return civil_from_days(floor_div(unix_seconds, kSecondsPerDay)).year;
}

Result<CivilTime> apply_zone_rules(int64_t unix_seconds, const ZoneRules& rules) {
  int32_t offset_minutes = rules.bias;
  if (rules.daylight_date.month != 0) {
    if (!is_valid(rules.daylight_date) || !is_valid(rules.standard_date)) {
      return Error::plain("the time zone's daylight saving rules are malformed");
    }
    const int64_t year = utc_year(unix_seconds);
    // The start is stated on the standard clock and the end on the daylight clock, since local =
    // UTC - offset. Adding bias plus that clock's own extra bias turns each transition into UTC.
    const int64_t starts =
        transition_seconds(rules.daylight_date, year) + int64_t{rules.bias + rules.standard_bias} * 60;
    const int64_t ends =
        transition_seconds(rules.standard_date, year) + int64_t{rules.bias + rules.daylight_bias} * 60;
    // In the southern hemisphere daylight time spans the turn of the year.
    const bool daylight = starts < ends ? (unix_seconds >= starts && unix_seconds < ends)
                                        : (unix_seconds >= starts || unix_seconds < ends);
    offset_minutes += daylight ? rules.daylight_bias : rules.standard_bias;
  }
  // An offset below one day keeps the local shift under 86400 seconds either way.
  if (offset_minutes <= -1440 || offset_minutes >= 1440) {
    return Error::plain("the time zone's offset from UTC is a day or more");
  }
  int64_t local = 0;
  if (__builtin_sub_overflow(unix_seconds, int64_t{offset_minutes} * 60, &local)) {
    return Error::plain("the local time of this instant is out of range");
  }
  const int64_t days = floor_div(local, kSecondsPerDay);
  // of_day stays within 0 to 86399 even for a negative local time, because days is floored.
  const int64_t of_day = local - days * kSecondsPerDay;
  const Date date = civil_from_days(days);
  CivilTime civil;
  civil.year = date.year;
  civil.month = date.month;
  civil.day = date.day;
  civil.hour = static_cast<int>(of_day / 3600);
  civil.minute = static_cast<int>(of_day / 60 % 60);
  civil.second = static_cast<int>(of_day % 60);
  return civil;
}

}  // namespace tindral::platform::internal
