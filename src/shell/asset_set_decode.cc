// AssetSet::get: Brotli decoding, which only the Linux build has.
#include <brotli/decode.h>

#include <string>

#include "platform/fatal.h"
#include "shell/asset_set.h"

namespace tindral::shell {

std::optional<std::vector<uint8_t>> AssetSet::get(std::string_view path) const {
  if (table_ == nullptr) return std::nullopt;
  const int index = table_->find(path);
  if (index < 0) return std::nullopt;
  const EmbeddedAsset& asset = table_->assets[static_cast<size_t>(index)];

  // Decompressed afresh on every look-up: the executable keeps only the
  // compressed bytes, and each caller owns its copy.
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) platform::fatal("out of memory for the Brotli decoder");
  std::vector<uint8_t> out;
  size_t available_in = asset.compressed.size();
  const uint8_t* next_in = asset.compressed.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  uint8_t buffer[16384];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    result =
        BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
  }
  BrotliDecoderDestroyInstance(state);
  // The table is made by our own build: a stream that does not decode is a
  // broken invariant, not a missing file.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    platform::fatal("embedded asset " + std::string(path) + " does not decode");
  }
  return out;
}

}  // namespace tindral::shell
