#ifndef TINDRAL_TINDRAL_FORMAT_H_
#define TINDRAL_TINDRAL_FORMAT_H_

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace tindral {

// The size and date texts of a search result. Neither depends on the user's
// language or region: a point separates decimals, months and AM/PM are English.

// "{} B" below 1024, "{:.1} KB" from 2^10, "{:.2} MB" from 2^20, "{:.2} GB"
// from 2^30. The quotient is the size as the nearest double times the exact
// power of two, written in fixed notation and rounded from the double's exact
// value to the nearest, ties to even.
std::string format_size(uint64_t size);

// A last-write time (a file time: 100 ns ticks since 1601-01-01 UTC) as local
// time by the OS's zone rules, written "%d %b %Y, %I:%M %p" (05 Mar 2024,
// 02:07 PM). Times before 1970 are shown as their own dates. When the OS has
// no usable zone rules for the time, the process ends through platform::fatal.
std::string format_modified_date(int64_t file_time);

// format_modified_date by the zone rules that platform::read_local_time_zone
// last read, for dating many files by one read of the zone.
std::string format_modified_date_as_read(int64_t file_time);

// Floored whole seconds since 1970-01-01 UTC of a file time.
int64_t unix_seconds_from_file_time(int64_t file_time);

// A local date-time written "%d %b %Y, %I:%M %p". Years 0 to 9999 have four
// digits; others a sign and at least four digits. Seconds are dropped.
std::string format_local_date(const platform::CivilTime& time);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_FORMAT_H_
