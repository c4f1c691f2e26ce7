#include "tindral/result_id.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

// Little-endian load of eight bytes in one read, whatever the host's order.
uint64_t load_le8(const unsigned char* p) {
  if constexpr (std::endian::native != std::endian::little) return load_le(p, 8);
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// SipHash-1-3 of `message` followed by the `extra` bytes, which the caller
// need not copy onto the message. REQUIRES: extra.size() <= 8.
uint64_t sip_hash_1_3_with_tail(uint64_t k0, uint64_t k1, std::string_view message, std::string_view extra) {
  SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
             k1 ^ 0x7465646279746573ull};
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  const size_t whole = message.size() - message.size() % 8;
  for (size_t i = 0; i < whole; i += 8) s.absorb(load_le8(bytes + i));
  // What is left of the message and the extra bytes make at most two more
  // blocks; the last holds, in its top byte, the total length modulo 256.
  unsigned char tail[16] = {};
  const size_t left = message.size() - whole;
  std::memcpy(tail, bytes + whole, left);
  if (!extra.empty()) std::memcpy(tail + left, extra.data(), extra.size());
  const size_t tail_size = left + extra.size();
  const size_t total = message.size() + extra.size();
  size_t at = 0;
  if (tail_size >= 8) {
    s.absorb(load_le8(tail));
    at = 8;
  }
  s.absorb(load_le(tail + at, tail_size - at) | (uint64_t{total & 0xFF} << 56));
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace

uint64_t sip_hash_1_3(uint64_t k0, uint64_t k1, std::string_view message) {
  return sip_hash_1_3_with_tail(k0, k1, message, {});
}

std::string result_id(std::string_view text) {
  uint64_t hash = sip_hash_1_3_with_tail(0, 0, text, "\xFF");
  // The digits are written from the end of a buffer that fits the largest
  // hash, and copied out once.
  char digits[16];
  char* first = digits + sizeof digits;
  do {
    *--first = "0123456789abcdef"[hash & 0xF];
    hash >>= 4;
  } while (hash != 0);
  return std::string(first, digits + sizeof digits);
}

}  // namespace tindral
