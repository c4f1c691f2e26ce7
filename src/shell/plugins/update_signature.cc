/*
 * Checks update signatures against a configured Ed25519 key. parse_update_public_key reads a
 * base64-wrapped key file and keeps its 8-byte key id and 32-byte key. verify_update_signature
 * reads a signature file and checks four things in turn: the key id, the signature over the data
 * or over its BLAKE2b hash, and a second signature that binds the trusted comment to the first
 * one. libsodium is initialised once, on first use, by either entry point.
 */
#include "shell/plugins/update_signature.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace tindral::shell {
namespace {

// The records are a 2-byte algorithm tag, an 8-byte key id, then a 32-byte key (42 bytes) or a
// 64-byte signature (74 bytes).
constexpr size_t kKeyRecord = 2 + 8 + 32;
constexpr size_t kSignatureRecord = 2 + 8 + 64;

bool ensure_sodium() {
  // The static runs sodium_init only once and remembers a failure, so every later call fails the
  // same way.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  // A trailing newline adds no empty last line, because the loop stops once the text is used up;
  // "a\n\nb" still gives "a", "", "b".
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The signing tool shows key ids as a little-endian number.
  for (size_t i = bytes.size(); i-- > 0;) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  if (!ensure_sodium()) return Error::plain("the signature library could not be initialised");
  // Four base64 characters decode to at most three bytes, and three more bytes give slack: 8
  // characters get a 9-byte buffer.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return Error::plain("invalid base64 text");
  }
  out.resize(length);
  return out;
}

Result<UpdatePublicKey> parse_update_public_key(std::string_view setting) {
  Result<std::string> file = decode_base64(setting);
  if (!file.ok()) return Error::plain("the updater's public key is not valid base64");
  std::vector<std::string_view> lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) {
    return Error::plain("the updater's public key is not a public-key file");
  }
  Result<std::string> record = decode_base64(lines[1]);
  if (!record.ok() || record->size() != kKeyRecord || record->compare(0, 2, "Ed") != 0) {
    return Error::plain("the updater's public key is not an Ed25519 key record");
  }
  UpdatePublicKey key;
  std::memcpy(key.key_id.data(), record->data() + 2, 8);
  std::memcpy(key.key.data(), record->data() + 10, 32);
  return key;
}

Result<void> verify_update_signature(const UpdatePublicKey& key, std::string_view signature,
                                     std::span<const uint8_t> data) {
  if (!ensure_sodium()) return Error::plain("the signature library could not be initialised");
  std::string file(signature);
  // The signature is accepted either as the file text itself or as that text wrapped in base64.
  if (!std::string_view(file).starts_with("untrusted comment:")) {
    Result<std::string> decoded = decode_base64(signature);
    if (!decoded.ok()) return Error::plain("the update's signature is not valid base64");
    file = std::move(decoded).value();
  }
  std::vector<std::string_view> lines = lines_of(file);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with("trusted comment: ")) {
    return Error::plain("the update's signature is malformed");
  }
  Result<std::string> record = decode_base64(lines[1]);
  if (!record.ok() || record->size() != kSignatureRecord)
    return Error::plain("the update's signature is malformed");
  // "ED" marks a signature over the BLAKE2b-512 hash of the data, while "Ed" marks one over the
  // data itself.
  const bool prehashed = record->compare(0, 2, "ED") == 0;
  if (!prehashed && record->compare(0, 2, "Ed") != 0) {
    return Error::plain("the update's signature uses an unknown algorithm");
  }
  const auto* sig = reinterpret_cast<const uint8_t*>(record->data());
  // The key id is compared before any cryptography, so a signature made with another key gets an
  // error that names both ids.
  if (std::memcmp(sig + 2, key.key_id.data(), 8) != 0) {
    return Error::plain("the update is signed with key " + hex({sig + 2, 8}) +
                        ", not with the configured key " + hex(key.key_id));
  }
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
  const uint8_t* message = data.data();
  size_t message_size = data.size();
  if (prehashed) {
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    message = digest.data();
    message_size = digest.size();
  }
  if (crypto_sign_verify_detached(sig + 10, message, message_size, key.key.data()) != 0) {
    return Error::plain("the update's signature does not match its content");
  }
  Result<std::string> global = decode_base64(lines[3]);
  if (!global.ok() || global->size() != crypto_sign_BYTES)
    return Error::plain("the update's signature is malformed");
  const std::string_view trusted = lines[2].substr(std::strlen("trusted comment: "));
  // The global signature covers the 64 signature bytes followed by the trusted comment without its
  // prefix, so the comment cannot be changed without the key.
  std::vector<uint8_t> signed_comment(sig + 10, sig + 10 + 64);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(reinterpret_cast<const uint8_t*>(global->data()), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0) {
    return Error::plain("the update's signature has a forged trusted comment");
  }
  return {};
}

}  // namespace tindral::shell
