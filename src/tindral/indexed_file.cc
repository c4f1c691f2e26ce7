/*
 * Turns a file's path and metadata into an IndexedFile record: make_indexed_file takes the name
 * and extension from the path alone and converts the write time, while build_indexed_file first
 * reads the metadata and gives nothing when that read fails.
 */
#include "tindral/indexed_file.h"

#include "platform/fs.h"
#include "tindral/path_text.h"

namespace tindral {

uint64_t modified_from_file_time(int64_t file_time) {
  // Times before the epoch return 0 rather than wrapping as unsigned; otherwise ticks are
  // truncated to seconds, so the epoch plus 25,000,000 ticks gives 2.
  if (file_time < platform::kUnixEpochFileTime) return 0;
  return static_cast<uint64_t>(file_time - platform::kUnixEpochFileTime) / 10'000'000;
}

IndexedFile make_indexed_file(std::string_view path, uint64_t size, int64_t last_write_file_time,
                              platform::PathStyle style) {
  IndexedFile file;
  file.path = std::string(path);
  file.name = file_name_text(path, style);
  file.extension = extension_text(path, style);
  file.size = size;
  file.modified = modified_from_file_time(last_write_file_time);
  return file;
}

std::optional<std::pair<std::string, IndexedFile>> build_indexed_file(std::string_view path) {
  Result<platform::FileMetadata> metadata = platform::file_metadata(path);
  if (!metadata.ok()) return std::nullopt;
  return std::pair<std::string, IndexedFile>(
      std::string(path),
      make_indexed_file(path, metadata->size, metadata->last_write_file_time, platform::kNativePathStyle));
}

}  // namespace tindral
