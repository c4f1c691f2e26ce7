#ifndef TINDRAL_SHELL_ASSET_SET_H_
#define TINDRAL_SHELL_ASSET_SET_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tindral::shell {

// The perfect hash of the generated asset tables (tools/embed_assets.py
// computes the same function when it picks the seed): seeded FNV-1a with a
// final avalanche.
constexpr uint64_t asset_path_hash(std::string_view path, uint64_t seed) {
  uint64_t h = 0xCBF29CE484222325ull ^ seed;
  for (char c : path) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001B3ull;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// One embedded file: its path and its Brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const uint8_t> compressed;
};

// The page's files compiled into the executable, with the content-security
// digests of the shell's inline scripts. Look-ups may run on any thread.
class AssetSet {
 public:
  // The generated table behind the set (made at build time).
  struct Table {
    // Index of `path` by the build's perfect hash, or -1.
    int (*find)(std::string_view path);
    std::span<const EmbeddedAsset> assets;
    std::span<const std::string_view> global_digests;
  };

  AssetSet() = default;
  explicit AssetSet(const Table* table) : table_(table) {}

  // The decompressed bytes of `path` (exact, case-sensitive), or nothing.
  std::optional<std::vector<uint8_t>> get(std::string_view path) const;
  // Every path with its stored, compressed bytes.
  std::span<const EmbeddedAsset> list() const;
  // The digests for every page, then `page_path`'s own (none here).
  std::vector<std::string> digests_for(std::string_view page_path) const;

 private:
  const Table* table_ = nullptr;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_ASSET_SET_H_
