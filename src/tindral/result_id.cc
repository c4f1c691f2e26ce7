/*
 * Derives a short, stable identifier for a text by hashing it with SipHash-1-3 under an all-zero
 * key and writing the 64-bit result in lower-case hex. sip_hash_1_3 takes in the message as
 * little-endian eight-byte blocks through SipState, one round per block, and then finishes with
 * three rounds.
 */
#include "tindral/result_id.h"

#include <bit>
#include <cstddef>
#include <iterator>

namespace tindral {
namespace {

struct SipState {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Little-endian load of up to eight bytes.
uint64_t load_le(const unsigned char* p, size_t n) {
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value |= uint64_t{p[i]} << (8 * i);
  return value;
}

}  // namespace

uint64_t sip_hash_1_3(uint64_t k0, uint64_t k1, std::string_view message) {
  SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
             k1 ^ 0x7465646279746573ull};
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  const size_t size = message.size();
  const size_t whole = size - size % 8;
  for (size_t i = 0; i < whole; i += 8) s.absorb(load_le(bytes + i, 8));
  // The last block holds the remaining bytes and, in its top byte, the
  // message length modulo 256.
  s.absorb(load_le(bytes + whole, size - whole) | (uint64_t{size & 0xFF} << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::string result_id(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 1);
  message.append(text);
  // The trailing 0xFF byte is part of every hashed message, so an identifier depends on it as well
  // as on the text.
  message.push_back('\xFF');
  uint64_t hash = sip_hash_1_3(0, 0, message);
  char digits[16];
  size_t n = 0;
  // Digits come out lowest first and are then reversed. Leading zeros are dropped, and the
  // do-while still yields "0" for a zero hash, so an identifier has 1 to 16 digits.
  do {
    digits[n++] = "0123456789abcdef"[hash & 0xF];
    hash >>= 4;
  } while (hash != 0);
  return std::string(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits));
}

}  // namespace tindral
