#ifndef TINDRAL_PLATFORM_FS_H_
#define TINDRAL_PLATFORM_FS_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/function_ref.h"
#include "base/result.h"

namespace tindral::platform {

// File attributes as Windows reports them; the POSIX layer maps onto the same
// bits so that the walk has one set of rules.
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
inline constexpr uint32_t kReparseTagNameSurrogate = 0x20000000;

// An entry's own type, not following links. On Linux a symbolic link, and a
// folder that is the mount point of another file system, read as a reparse
// point whose tag has the name-surrogate bit.
struct EntryType {
  uint32_t attributes = 0;
  uint32_t reparse_tag = 0;

  // A name-surrogate reparse point: a symbolic link, junction or mount point.
  bool is_link() const {
    return (attributes & kAttributeReparsePoint) != 0 && (reparse_tag & kReparseTagNameSurrogate) != 0;
  }
  bool is_directory() const { return (attributes & kAttributeDirectory) != 0; }
};

struct DirEntry {
  std::string_view name;  // bytes on Linux, WTF-8 on Windows; valid during the visit only
  EntryType type;
};

// Lists the folder `path`: calls `visit` once for each entry other than "."
// and "..", in the order the OS gives them. Fails when the folder cannot be
// opened; an error after that ends the listing quietly. Thread-safe.
Result<void> list_directory(std::string_view path, FunctionRef<void(const DirEntry&)> visit);

// The type of `path` itself, without following a link.
Result<EntryType> own_type(std::string_view path);

struct FileMetadata {
  uint64_t size = 0;  // 0 for a folder, as Windows reports it
  // Last write as a Windows file time: 100 ns ticks since 1601-01-01 UTC.
  int64_t last_write_file_time = 0;
  // What the path names is a folder (links followed): tells a walk whether a
  // root that is a link leads to a folder.
  bool is_directory = false;
};

// Size and last-write time of what `path` names, following links.
// Called from many threads at once.
Result<FileMetadata> file_metadata(std::string_view path);

// Reads what file_metadata reports, for one path after another, many of
// which lie in the same few folders, as a list in path order does: each
// folder is opened once and its files are read relative to it where the OS
// allows, so that the whole path is not resolved again for every file. A
// folder stays open while the reader lives, so a reader serves one run of
// reads on one thread; several readers may work at once.
class MetadataReader {
 public:
  MetadataReader();
  ~MetadataReader();
  MetadataReader(const MetadataReader&) = delete;
  MetadataReader& operator=(const MetadataReader&) = delete;

  Result<FileMetadata> read(std::string_view path);

 private:
  struct Folders;
  std::unique_ptr<Folders> folders_;
};

// Lists `path` as list_directory does and, for each entry that
// `wants_metadata` accepts, also reads what file_metadata would report for
// the entry's path, relative to the open folder where the OS allows it, so
// that the whole path is not resolved again for every file. `visit` receives
// that read's result for an accepted entry and null for the others; the
// pointer is valid during the visit only. Thread-safe.
Result<void> list_directory_with_metadata(
    std::string_view path, FunctionRef<bool(const DirEntry&)> wants_metadata,
    FunctionRef<void(const DirEntry&, const Result<FileMetadata>*)> visit);

// Renames `from` to `to`, failing with the OS's already-exists error instead of
// replacing an existing entry. Never copies between volumes.
Result<void> rename_no_replace(std::string_view from, std::string_view to);

// 100 ns ticks between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kUnixEpochFileTime = 116444736000000000;

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_FS_H_
