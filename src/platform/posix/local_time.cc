#include <errno.h>
#include <time.h>

#include "platform/os_error.h"
#include "platform/system.h"

namespace tindral::platform {

Result<CivilTime> to_local_time(int64_t unix_seconds) {
  read_local_time_zone();
  return to_local_time_as_read(unix_seconds);
}

void read_local_time_zone() {
  // localtime_r need not look at TZ again, so a zone changed after start-up
  // (or by a test) would otherwise be missed.
  tzset();
}

Result<CivilTime> to_local_time_as_read(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm local;
  errno = 0;
  if (localtime_r(&t, &local) == nullptr) {
    if (errno != 0) return last_os_error();
    return Error::plain("the local time of this instant is out of range");
  }
  if (local.tm_gmtoff <= -86400 || local.tm_gmtoff >= 86400) {
    return Error::plain("the time zone's offset from UTC is a day or more");
  }
  CivilTime civil;
  civil.year = static_cast<int64_t>(local.tm_year) + 1900;
  civil.month = local.tm_mon + 1;
  civil.day = local.tm_mday;
  civil.hour = local.tm_hour;
  civil.minute = local.tm_min;
  civil.second = local.tm_sec;
  return civil;
}

}  // namespace tindral::platform
