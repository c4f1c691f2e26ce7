#ifndef TINDRAL_TINDRAL_RESULT_ID_H_
#define TINDRAL_TINDRAL_RESULT_ID_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tindral {

// SipHash-1-3 (one compression round per block, three finalisation rounds)
// with the 128-bit key k0, k1 of the reference description.
uint64_t sip_hash_1_3(uint64_t k0, uint64_t k1, std::string_view message);

// The id of a search result: SipHash-1-3 with the all-zero key over the UTF-8
// bytes of `text` followed by one 0xFF byte, in lower-case hexadecimal without
// leading zeros. The key is fixed, so an id is the same in every run and on
// every machine.
std::string result_id(std::string_view text);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_RESULT_ID_H_
