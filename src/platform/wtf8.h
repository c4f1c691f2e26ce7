#ifndef TINDRAL_PLATFORM_WTF8_H_
#define TINDRAL_PLATFORM_WTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace tindral::platform {

// Paths travel through the program as byte strings. On Linux they are the
// OS's own bytes. On Windows they are WTF-8: UTF-8 that may also hold the
// three-byte form of an unpaired surrogate, so any UTF-16 name round-trips and
// byte order equals code-point order (surrogates ranking by their own value).

// The text when `bytes` is valid UTF-8 (no surrogate forms), else "".
std::string utf8_strict(std::string_view bytes);
// `bytes` read as UTF-8, with each maximal subpart of an ill-formed sequence
// replaced by one U+FFFD, as the Unicode standard recommends. The bytes of an
// encoded surrogate are not UTF-8: "ED A0 80" gives three U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// `bytes` read as WTF-8: as utf8_lossy, except that the three-byte form of an
// unpaired surrogate is one unit and gives one U+FFFD, as the UTF-16 text it
// came from would.
std::string wtf8_lossy(std::string_view bytes);
// The text of a native path for display: wtf8_lossy for Windows paths,
// utf8_lossy for Linux ones.
std::string lossy_path_text(std::string_view path, PathStyle style);
// True when `bytes` is valid UTF-8 with no surrogate forms.
bool is_valid_utf8(std::string_view bytes);

// One unit of `bytes` at `at` (REQUIRES: at < bytes.size()): a Unicode
// scalar value, the three-byte form of a surrogate (valid WTF-8, not UTF-8),
// or an ill-formed subsequence, whose length is its maximal subpart read as
// WTF-8 so that each one stands for exactly one U+FFFD there ("ED A0" is one
// truncated surrogate form; utf8_lossy splits it further).
struct Utf8Unit {
  enum class Kind { kScalar, kSurrogate, kInvalid };
  Kind kind;
  char32_t code_point;  // for kScalar and kSurrogate
  size_t length;
};
Utf8Unit decode_utf8_unit(std::string_view bytes, size_t at);

// UTF-16 <-> WTF-8, used by the Windows layer and its tests; pure functions,
// compiled on every build. Bytes that are not WTF-8 become U+FFFD units.
std::string wtf8_from_utf16(std::u16string_view units);
std::u16string utf16_from_wtf8(std::string_view bytes);

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_WTF8_H_
