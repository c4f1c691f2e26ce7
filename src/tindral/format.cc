#include "tindral/format.h"

#include <charconv>
#include <cstddef>
#include <system_error>

#include "platform/fatal.h"

namespace tindral {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// `value` in fixed notation with `decimals` digits after the point, then
// `unit`. std::to_chars rounds from the exact binary value (ties to even) and
// never consults the locale, unlike printf (whose rounding is not exact in
// every C runtime).
std::string fixed_with_unit(double value, int decimals, const char* unit) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) platform::fatal("size text does not fit its buffer");
  std::string text(buffer, r.ptr);
  text += ' ';
  text += unit;
  return text;
}

void append_two_digits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void append_year(std::string& out, int64_t year) {
  const bool plain = year >= 0 && year <= 9999;
  if (!plain) out += year < 0 ? '-' : '+';
  // The magnitude of INT64_MIN does not fit int64_t, so work unsigned.
  const uint64_t magnitude =
      year < 0 ? uint64_t{0} - static_cast<uint64_t>(year) : static_cast<uint64_t>(year);
  char digits[24];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude);
  const size_t length = static_cast<size_t>(r.ptr - digits);
  if (length < 4) out.append(4 - length, '0');
  out.append(digits, length);
}

}  // namespace

std::string format_size(uint64_t size) {
  if (size >= (uint64_t{1} << 30)) return fixed_with_unit(static_cast<double>(size) * 0x1p-30, 2, "GB");
  if (size >= (uint64_t{1} << 20)) return fixed_with_unit(static_cast<double>(size) * 0x1p-20, 2, "MB");
  if (size >= (uint64_t{1} << 10)) return fixed_with_unit(static_cast<double>(size) * 0x1p-10, 1, "KB");
  char digits[8];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, size);
  std::string text(digits, r.ptr);
  text += " B";
  return text;
}

int64_t unix_seconds_from_file_time(int64_t file_time) {
  // Dividing first keeps every file time in range; the epoch offset is a whole
  // number of seconds, so flooring before the shift gives the same seconds.
  int64_t seconds = file_time / kTicksPerSecond;
  if (file_time % kTicksPerSecond < 0) --seconds;
  return seconds - kSecondsFrom1601To1970;
}

std::string format_local_date(const platform::CivilTime& time) {
  std::string out;
  out.reserve(24);
  append_two_digits(out, time.day);
  out += ' ';
  if (time.month < 1 || time.month > 12) platform::fatal("local time with a month outside 1..12");
  out += kMonths[time.month - 1];
  out += ' ';
  append_year(out, time.year);
  out += ", ";
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  append_two_digits(out, hour12);
  out += ':';
  append_two_digits(out, time.minute);
  out += time.hour < 12 ? " AM" : " PM";
  return out;
}

namespace {

std::string local_date_or_fatal(const Result<platform::CivilTime>& local) {
  if (!local.ok()) platform::fatal("no usable time-zone rules for a file time: " + local.error().text);
  return format_local_date(local.value());
}

}  // namespace

std::string format_modified_date(int64_t file_time) {
  return local_date_or_fatal(platform::to_local_time(unix_seconds_from_file_time(file_time)));
}

std::string format_modified_date_as_read(int64_t file_time) {
  return local_date_or_fatal(platform::to_local_time_as_read(unix_seconds_from_file_time(file_time)));
}

}  // namespace tindral
