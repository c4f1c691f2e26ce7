#ifndef TINDRAL_TINDRAL_UNICODE_H_
#define TINDRAL_TINDRAL_UNICODE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tindral {

// The text rules the whole system shares: one lower-casing, one white space.
// All functions take and give UTF-8. Input that is not valid UTF-8 (a lossy
// path text never is; a strict name never is) passes through byte for byte:
// each ill-formed byte is copied as it is and counts as neither white space
// nor a letter, and the well-formed characters around it are treated as usual.

// Unicode default full lower-case mapping (no tailoring) with the Final_Sigma
// rule. ASCII takes a fast path.
std::string to_lower(std::string_view text);

// to_lower into `out`, replacing its content. Reusing one `out` for many texts
// (a search lower-cases every indexed name) keeps its capacity and saves an
// allocation per text.
void to_lower_into(std::string_view text, std::string& out);

// The 25 characters with the White_Space property.
bool is_white_space(char32_t c);

// `text` without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

// The maximal runs of non-White_Space characters, in order.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_UNICODE_H_
