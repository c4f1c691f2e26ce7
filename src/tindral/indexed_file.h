#ifndef TINDRAL_TINDRAL_INDEXED_FILE_H_
#define TINDRAL_TINDRAL_INDEXED_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_style.h"

namespace tindral {

// One entry of the index.
struct IndexedFile {
  std::string path;       // the walked path, the same bytes as the map key
  std::string name;       // the file name as UTF-8; empty when it is not valid Unicode
  std::string extension;  // lower-cased; empty when there is none or it is not valid Unicode
  uint64_t size = 0;      // bytes
  uint64_t modified = 0;  // whole seconds since 1970-01-01 UTC; 0 for that instant and earlier

  bool operator==(const IndexedFile&) const = default;
};

// Whole seconds since 1970 of a Windows file time (100 ns ticks since 1601),
// truncated; 0 for 1970 itself and for every earlier (or negative) time.
uint64_t modified_from_file_time(int64_t file_time);

// The record of `path` from its metadata (following links), or nothing when
// the metadata cannot be read. The name and extension come from the path
// alone, by the native rules. Called from many threads at once.
std::optional<std::pair<std::string, IndexedFile>> build_indexed_file(std::string_view path);

// The record of `path` with the given metadata; the pure part of
// build_indexed_file.
IndexedFile make_indexed_file(std::string_view path, uint64_t size, int64_t last_write_file_time,
                              platform::PathStyle style);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_INDEXED_FILE_H_
