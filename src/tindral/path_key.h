#ifndef TINDRAL_TINDRAL_PATH_KEY_H_
#define TINDRAL_TINDRAL_PATH_KEY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace tindral {

// When two paths are the same index key: exactly when path order calls them
// equal. The same components, where repeated and trailing separators and a "."
// anywhere but at the start do not count, and a drive letter compares without
// regard to case. Every other byte compares exactly, so names that differ only
// in letter case are different keys. On Windows "\" and "/" both separate; on
// POSIX only "/" does. After a verbatim prefix ("\\?\") only "\" separates and
// every "." counts, but repeated and trailing separators still do not.

// Writes the form of `path` that two equal keys share into `out` (replacing
// its contents). Equal keys give equal forms, different keys different ones.
void canonical_key_form(std::string_view path, platform::PathStyle style, std::string& out);

bool path_keys_equal(std::string_view a, std::string_view b, platform::PathStyle style);

// The two secret words of the keyed hash, drawn once per process.
struct HashSeed {
  uint64_t k0 = 0;
  uint64_t k1 = 0;
};

// A seed from the OS's random source.
HashSeed random_hash_seed();

// A keyed hash of a byte string. Not cryptographic: it keeps an outsider who
// names files from choosing colliding keys without knowing the seed.
uint64_t keyed_hash(std::string_view bytes, const HashSeed& seed);

// A hash that agrees with path_keys_equal.
uint64_t hash_path_key(std::string_view path, platform::PathStyle style, const HashSeed& seed);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_KEY_H_
