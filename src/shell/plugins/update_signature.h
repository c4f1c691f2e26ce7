#ifndef TINDRAL_SHELL_PLUGINS_UPDATE_SIGNATURE_H_
#define TINDRAL_SHELL_PLUGINS_UPDATE_SIGNATURE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tindral::shell {

// An Ed25519 public key as the signing tool writes it: an 8-byte key id and
// the 32-byte key.
struct UpdatePublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// Reads the updater's `pubkey` setting: the base64 form of the signing tool's
// public-key file (a comment line, then the base64 key record).
Result<UpdatePublicKey> parse_update_public_key(std::string_view setting);

// Verifies `data` against `signature`, the base64 form of the signing tool's
// signature file (the manifest's form), or that file's text itself. The key
// ids must match, the signature over the data (plain or BLAKE2b-prehashed)
// and the signature over its trusted comment must both verify. Thread-safe.
Result<void> verify_update_signature(const UpdatePublicKey& key, std::string_view signature,
                                     std::span<const uint8_t> data);

// Standard base64 with padding; fails on anything else.
Result<std::string> decode_base64(std::string_view text);

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_UPDATE_SIGNATURE_H_
