/*
 * Turns floats into reply text. decimal_of takes the shortest round-trip digits from to_chars in
 * scientific form and splits them into a sign, a digit string and a decimal exponent. append_plain
 * and append_exponent lay those parts out in one of two forms. append_json_number picks the form
 * by an exponent range chosen per precision and writes null for non-finite values, while
 * plain_decimal_text always uses the plain form.
 */
#include "ipc/float_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/fatal.h"

namespace tindral::ipc {
namespace {

// A finite value as d.ddd × 10^exponent, the digits the shortest round-trip
// ones of the value's own precision.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zero, except for zero itself ("0")
  int exponent = 0;
};

template <typename F>
Decimal decimal_of(F value) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // to_chars fails only when the text does not fit the buffer, and that is treated as fatal.
  if (r.ec != std::errc()) platform::fatal("a float did not fit its text buffer");
  // The form is: optional '-', one digit, optional '.' and digits, 'e', sign, digits.
  Decimal d;
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  // The digits are copied without the point, so "1.5e+03" gives digits "15".
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // sign
  int exponent = 0;
  // The exponent digits are read by hand, so "03" reads as 3.
  for (; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  d.exponent = negative_exponent ? -exponent : exponent;
  return d;
}

void append_plain(std::string& out, const Decimal& d) {
  if (d.negative) out.push_back('-');
  if (d.exponent >= 0) {
    // `whole` is the count of digits before the point. Digits "15" with exponent 3 give whole 4,
    // which pads to "1500.0", and with exponent 0 they give "1.5".
    const size_t whole = static_cast<size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) {
      out += d.digits;
      out.append(whole - d.digits.size(), '0');
      out += ".0";
    } else {
      out.append(d.digits, 0, whole);
      out.push_back('.');
      out.append(d.digits, whole, std::string::npos);
    }
    return;
  }
  // Here the exponent is below zero. Digits "15" with exponent -3 get -(-3)-1 = 2 zeros after
  // "0.", which gives "0.0015".
  out += "0.";
  out.append(static_cast<size_t>(-d.exponent - 1), '0');
  out += d.digits;
}

void append_exponent(std::string& out, const Decimal& d) {
  if (d.negative) out.push_back('-');
  out.push_back(d.digits[0]);
  if (d.digits.size() > 1) {
    out.push_back('.');
    out.append(d.digits, 1, std::string::npos);
  }
  out.push_back('e');
  out.push_back(d.exponent < 0 ? '-' : '+');
  out += std::to_string(std::abs(d.exponent));
}

template <typename F>
void append_json_number(std::string& out, F value, int min_plain_exponent, int max_plain_exponent) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  const Decimal d = decimal_of(value);
  // A double of 1e16 has exponent 16, which is past 15, so it is written "1e+16".
  if (d.exponent >= min_plain_exponent && d.exponent <= max_plain_exponent) {
    append_plain(out, d);
  } else {
    append_exponent(out, d);
  }
}

}  // namespace

void append_json_double(std::string& out, double value) { append_json_number(out, value, -5, 15); }

void append_json_float(std::string& out, float value) { append_json_number(out, value, -6, 12); }

std::string plain_decimal_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out;
  append_plain(out, decimal_of(value));
  return out;
}

}  // namespace tindral::ipc
