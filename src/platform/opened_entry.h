#ifndef TINDRAL_PLATFORM_OPENED_ENTRY_H_
#define TINDRAL_PLATFORM_OPENED_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tindral::platform {

// A regular file or a folder, opened for reading. What a path names can
// change between a check and an open; what a handle names cannot, so a
// caller that must keep to some folders checks resolved_path() after the
// open and then works through this object only. Move-only; one thread at a
// time.
class OpenedEntry {
 public:
  OpenedEntry(OpenedEntry&& other) noexcept;
  OpenedEntry& operator=(OpenedEntry&& other) noexcept;
  OpenedEntry(const OpenedEntry&) = delete;
  OpenedEntry& operator=(const OpenedEntry&) = delete;
  ~OpenedEntry();

  bool is_directory() const { return directory_; }

  // The absolute path the OS gives for what is open, every link resolved.
  const std::string& resolved_path() const { return resolved_; }

  // A path that names the open entry itself for as long as it stays open,
  // whatever happens to the name it was opened by (on Linux through
  // /proc/self/fd; on Windows the resolved path, which the open handle keeps
  // from being renamed or deleted). For folder listings.
  const std::string& access_path() const { return access_; }

  // Reads up to `size` bytes into `buffer`; 0 at the end. Files only.
  Result<size_t> read(char* buffer, size_t size);

 private:
  friend Result<OpenedEntry> open_entry_for_reading(std::string_view path);
  OpenedEntry(intptr_t handle, bool directory, std::string resolved, std::string access);

  intptr_t handle_;
  bool directory_;
  std::string resolved_;
  std::string access_;
};

// Opens `path` for reading without following a link in its last component
// and without waiting: a link there, a FIFO, a socket or a device is refused,
// so only a regular file or a folder opens. Thread-safe.
Result<OpenedEntry> open_entry_for_reading(std::string_view path);

// An absolute path with its 8.3 short names expanded to the long names.
struct LongPath {
  std::string path;
  // The length of `path`'s leading part that exists and was expanded; the
  // components after it name nothing yet, so a short name among them could
  // not be expanded. The whole length where the OS has no short names.
  size_t existing_size = 0;
};

// Expands the short names of the longest existing leading part of
// `absolute_path` (Windows: GetLongPathNameW); the rest is kept as given.
// Elsewhere the path comes back unchanged. Thread-safe.
Result<LongPath> expand_short_names(std::string_view absolute_path);

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_OPENED_ENTRY_H_
