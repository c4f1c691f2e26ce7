#include "tindral/path_key.h"

#include <cstring>
#include <span>

#include "platform/system.h"
#include "tindral/path_prefix.h"

namespace tindral {
namespace {

// Bytes that never occur in a path component, so the form stays unambiguous.
constexpr char kComponentMark = '\0';
constexpr char kRootMark = '\1';

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// GCC and Clang have a 128-bit integer on 64-bit targets; __extension__
// keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 Uint128;

uint64_t fold_multiply(uint64_t a, uint64_t b) {
  const Uint128 product = static_cast<Uint128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t load_word(const char* p, size_t n) {
  uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

}  // namespace

void canonical_key_form(std::string_view path, platform::PathStyle style, std::string& out) {
  out.clear();
  const PathPrefix prefix = parse_path_prefix(path, style);
  // The prefix's own parts, as path order compares them: a drive letter
  // without regard to case, every other part byte for byte.
  switch (prefix.kind) {
    case PrefixKind::kVerbatimDrive:
    case PrefixKind::kDrive:
      out.push_back(prefix.kind == PrefixKind::kDrive ? 'D' : 'v');
      out.push_back(upper_ascii(prefix.first[0]));
      break;
    case PrefixKind::kVerbatimUnc:
    case PrefixKind::kUnc:
      out.push_back(prefix.kind == PrefixKind::kUnc ? 'U' : 'u');
      out.append(prefix.first);
      out.push_back(kComponentMark);
      out.append(prefix.second);
      break;
    case PrefixKind::kVerbatimName:
      out.push_back('n');
      out.append(prefix.first);
      break;
    case PrefixKind::kDevice:
      out.push_back('N');
      out.append(prefix.first);
      break;
    case PrefixKind::kNone:
      out.push_back('-');
      break;
  }
  // After a verbatim prefix the OS takes "/" as part of a name and "." as a
  // component of its own, so only "\" separates and every "." counts.
  const bool verbatim = prefix.verbatim();
  const std::string_view rest = path.substr(prefix.length);
  const bool has_root = (prefix.kind == PrefixKind::kUnc || prefix.kind == PrefixKind::kDevice) ||
                        (!rest.empty() && is_path_separator(rest[0], style, verbatim));
  if (has_root) out.push_back(kRootMark);
  size_t at = 0;
  while (at < rest.size()) {
    size_t end = at;
    while (end < rest.size() && !is_path_separator(rest[end], style, verbatim)) ++end;
    const std::string_view component = rest.substr(at, end - at);
    const bool keep_dot = verbatim || (at == 0 && prefix.kind == PrefixKind::kNone && !has_root);
    if (!component.empty() && (component != "." || keep_dot)) {
      out.push_back(kComponentMark);
      out.append(component);
    }
    at = end + 1;
  }
}

bool path_keys_equal(std::string_view a, std::string_view b, platform::PathStyle style) {
  if (a == b) return true;
  std::string form_a;
  std::string form_b;
  canonical_key_form(a, style, form_a);
  canonical_key_form(b, style, form_b);
  return form_a == form_b;
}

HashSeed random_hash_seed() {
  uint8_t bytes[16];
  platform::random_bytes(std::span<uint8_t>(bytes));
  HashSeed seed;
  std::memcpy(&seed.k0, bytes, 8);
  std::memcpy(&seed.k1, bytes + 8, 8);
  return seed;
}

uint64_t keyed_hash(std::string_view bytes, const HashSeed& seed) {
  constexpr uint64_t kOdd0 = 0x9E3779B97F4A7C15ull;
  constexpr uint64_t kOdd1 = 0xD6E8FEB86659FD93ull;
  uint64_t state = seed.k0 ^ fold_multiply(bytes.size() ^ kOdd0, seed.k1 ^ kOdd1);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left >= 16) {
    state = fold_multiply(load_word(p, 8) ^ seed.k1 ^ state, load_word(p + 8, 8) ^ kOdd0);
    p += 16;
    left -= 16;
  }
  if (left > 8) {
    state = fold_multiply(load_word(p, 8) ^ seed.k1 ^ state, load_word(p + 8, left - 8) ^ kOdd1);
  } else if (left > 0) {
    state = fold_multiply(load_word(p, left) ^ seed.k1 ^ state, kOdd1 ^ left);
  }
  return fold_multiply(state ^ seed.k0, kOdd0 ^ seed.k1);
}

uint64_t hash_path_key(std::string_view path, platform::PathStyle style, const HashSeed& seed) {
  thread_local std::string form;
  canonical_key_form(path, style, form);
  return keyed_hash(form, seed);
}

}  // namespace tindral
