/*
 * Converts a Unix instant to local civil time by asking Windows for the zone rules of the
 * instant's year and handing them to the shared zone-rule arithmetic. The zone is read afresh on
 * every call, so reading it ahead does nothing and the as-read variant is the same conversion.
 */
#include <windows.h>

#include "platform/internal/zone_rules.h"
#include "platform/os_error.h"
#include "platform/system.h"

namespace tindral::platform {
namespace {

// Copies each SYSTEMTIME field unchanged, including the day-of-week form Windows uses for
// recurring transitions.
internal::TransitionDate transition_from(const SYSTEMTIME& time) {
  internal::TransitionDate date;
  date.year = time.wYear;
  date.month = time.wMonth;
  date.day_of_week = time.wDayOfWeek;
  date.day = time.wDay;
  date.hour = time.wHour;
  date.minute = time.wMinute;
  date.second = time.wSecond;
  date.milliseconds = time.wMilliseconds;
  return date;
}

}  // namespace

Result<CivilTime> to_local_time(int64_t unix_seconds) {
  // The system states rules for the years SYSTEMTIME can hold; instants
  // outside take the nearest year's rules, and the calendar is computed here.
  int64_t year = internal::utc_year(unix_seconds);
  // Example: an instant in 1500 uses the rules of 1601, and one in 40000 uses those of 30827.
  if (year < 1601) year = 1601;
  if (year > 30827) year = 30827;
  TIME_ZONE_INFORMATION zone;
  // On failure the system's last error is returned, with no fallback rules.
  if (!GetTimeZoneInformationForYear(static_cast<USHORT>(year), nullptr, &zone)) return last_os_error();
  internal::ZoneRules rules;
  rules.bias = zone.Bias;
  rules.standard_bias = zone.StandardBias;
  rules.daylight_bias = zone.DaylightBias;
  rules.standard_date = transition_from(zone.StandardDate);
  rules.daylight_date = transition_from(zone.DaylightDate);
  return internal::apply_zone_rules(unix_seconds, rules);
}

void read_local_time_zone() {}

Result<CivilTime> to_local_time_as_read(int64_t unix_seconds) { return to_local_time(unix_seconds); }

}  // namespace tindral::platform
