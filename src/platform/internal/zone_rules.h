#ifndef TINDRAL_PLATFORM_INTERNAL_ZONE_RULES_H_
#define TINDRAL_PLATFORM_INTERNAL_ZONE_RULES_H_

#include <cstdint>

#include "base/result.h"
#include "platform/system.h"

namespace tindral::platform::internal {

// A transition date as Windows states it in a SYSTEMTIME: with `year` 0 it is
// the `day`-th (1..5, 5 meaning the last) `day_of_week` (0 = Sunday) of
// `month`, each year; otherwise that exact date.
struct TransitionDate {
  int year = 0;
  int month = 0;  // 0: no transition
  int day_of_week = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// One year's zone rules in Windows' form. Biases are minutes, with
// UTC = local time + bias. The change to daylight time happens at
// `daylight_date` in standard time, the change back at `standard_date` in
// daylight time.
struct ZoneRules {
  int32_t bias = 0;
  int32_t standard_bias = 0;
  int32_t daylight_bias = 0;
  TransitionDate standard_date;
  TransitionDate daylight_date;
};

// The UTC calendar year of an instant, for any 64-bit instant.
int64_t utc_year(int64_t unix_seconds);

// `unix_seconds` in local time under `rules`, computing the calendar itself so
// that any year works, negative ones and those past 9999 included. Fails when
// the rules are malformed or put local time a whole day or more from UTC.
// Pure, so both builds test it.
Result<CivilTime> apply_zone_rules(int64_t unix_seconds, const ZoneRules& rules);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_INTERNAL_ZONE_RULES_H_
