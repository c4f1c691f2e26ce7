/*
 * Decodes UTF-8 and WTF-8 one unit at a time, and builds validation, lossy repair with U+FFFD and
 * WTF-8/UTF-16 conversion on that decoder. decode_utf8_unit is the single classifier.
 * is_valid_utf8, both lossy functions and utf16_from_wtf8 advance by its lengths, so its
 * maximal-subpart rule decides how many U+FFFD each bad sequence yields. The two lossy entry
 * points differ only in whether a surrogate form counts as one unit.
 */
#include "platform/wtf8.h"

#include <cstddef>
#include <cstdint>

namespace tindral::platform {
namespace {

using Unit = Utf8Unit::Kind;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Unit decode_utf8_unit(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {Unit::kScalar, lead, 1};

  size_t need = 0;
  // low and high bound only the second byte; narrowing them rejects overlong forms and values
  // above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  bool surrogate_range = false;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    // An E0 lead with a second byte below A0 would encode a value that fits in two bytes, which is
    // overlong.
    if (lead == 0xE0) low = 0xA0;
    // ED A0..BF starts a surrogate: accepted here and classified below.
    surrogate_range = lead == 0xED;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    // A second byte below 90 after F0 is overlong; one above 8F after F4 would exceed U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // C0, C1, F5..FF and a stray continuation byte start nothing, so each is one bad byte.
    return {Unit::kInvalid, 0, 1};
  }

  for (size_t i = 1; i <= need; ++i) {
    // A sequence cut short by the end is one bad unit of the i bytes seen. Example: E2 82 at the
    // end gives length 2.
    if (i >= left) return {Unit::kInvalid, 0, i};
    const unsigned char next = byte(i);
    if (i == 1 ? (next < low || next > high) : !is_continuation(next)) {
      // The offending byte is not counted, so it starts the next unit.
      return {Unit::kInvalid, 0, i};
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Only ED with a second byte of A0..BF reaches 0xD800. Example: ED A0 80 gives 0xD, then 0x360,
  // then 0xD800, a surrogate of length 3.
  if (surrogate_range && value >= 0xD800) return {Unit::kSurrogate, value, 3};
  return {Unit::kScalar, value, need + 1};
}

namespace {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Unit d = decode_utf8_unit(bytes, at);
    // Surrogate forms fail here as well, so this is a strict UTF-8 check.
    if (d.kind != Unit::kScalar) return false;
    at += d.length;
  }
  return true;
}

std::string utf8_strict(std::string_view bytes) {
  // Any flaw yields the empty string, never a partial text.
  return is_valid_utf8(bytes) ? std::string(bytes) : std::string();
}

namespace {

// ED A0..BF, the start of the three-byte form of a surrogate, whole or not.
bool starts_surrogate_form(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) == 0xED && at + 1 < bytes.size() &&
         static_cast<unsigned char>(bytes[at + 1]) >= 0xA0;
}

std::string lossy(std::string_view bytes, bool surrogate_is_one_unit) {
  // Valid input is copied whole, which skips the per-unit walk.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  size_t at = 0;
  while (at < bytes.size()) {
    // Example for utf8_lossy: with ED A0 80, ED is replaced alone, then A0 and 80 each decode as
    // single invalid bytes, giving three U+FFFD.
    if (!surrogate_is_one_unit && starts_surrogate_form(bytes, at)) {
      // In UTF-8, ED may not be followed by A0..BF, so the lead byte is a
      // maximal subpart of its own, and so is each continuation byte after it.
      out.append(kReplacement);
      ++at;
      continue;
    }
    const Utf8Unit d = decode_utf8_unit(bytes, at);
    // An invalid unit becomes one U+FFFD, and so does a surrogate unit when wtf8_lossy reaches the
    // decoder.
    out.append(d.kind == Unit::kScalar ? bytes.substr(at, d.length) : kReplacement);
    at += d.length;
  }
  return out;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) { return lossy(bytes, /*surrogate_is_one_unit=*/false); }

std::string wtf8_lossy(std::string_view bytes) { return lossy(bytes, /*surrogate_is_one_unit=*/true); }

std::string lossy_path_text(std::string_view path, PathStyle style) {
  return style == PathStyle::kWindows ? wtf8_lossy(path) : utf8_lossy(path);
}

std::string wtf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    // A high surrogate followed by a low one combines. Example: D83D DE00 gives 0xF400 + 0x200 +
    // 0x10000 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      // Unpaired surrogates take the same three-byte form as any other unit.
      append_utf8(out, unit);
    }
  }
  return out;
}

std::u16string utf16_from_wtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Unit d = decode_utf8_unit(bytes, at);
    at += d.length;
    // Each invalid unit becomes one U+FFFD. A surrogate unit keeps its value as a lone unit, so an
    // unpaired surrogate round-trips.
    if (d.kind == Unit::kInvalid) {
      out.push_back(u'\uFFFD');
    } else if (d.code_point >= 0x10000) {
      // Example: 0x1F600 gives v = 0xF600, so the high unit is D800 + 0x3D = D83D and the low unit
      // is DC00 + 0x200 = DE00.
      const char32_t v = d.code_point - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(d.code_point));
    }
  }
  return out;
}

}  // namespace tindral::platform
