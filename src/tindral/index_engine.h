#ifndef TINDRAL_TINDRAL_INDEX_ENGINE_H_
#define TINDRAL_TINDRAL_INDEX_ENGINE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/rw_protected.h"
#include "tindral/file_map.h"
#include "tindral/indexed_file.h"

namespace tindral {

// The in-memory file index: a map from full path to IndexedFile behind the
// index lock. It only grows or has entries replaced, for the life of the
// process. Every operation may be called from any thread, any number at once.
class IndexEngine {
 public:
  using Index = RwProtected<FileMap>;

  // An empty index whose hash seed comes from the OS's random source (drawn
  // once per process).
  IndexEngine();

  // Walks `root` (taken exactly as given) and adds or replaces a record for
  // every regular file found; returns the number of records built. 0 when the
  // root's metadata cannot be read, and then the index is not touched. The
  // walk with its per-file metadata reads and the building of the records
  // run on the global ParallelPool without the lock. The records' existing
  // entries are then looked up under the lock taken shared, a short piece at
  // a time, so that the exclusive hold covers the inserts alone, and only
  // those of records that the map does not already hold.
  uint64_t scan(std::string_view root);

  // The indexed paths whose lower-cased file names contain words of the
  // lower-cased query, the most words first, ties in the map's order. The
  // query is split before the index lock is taken shared; the lock is
  // released before returning.
  std::vector<std::string> search(std::string_view query) const;

  // Every indexed path in path order. Takes the index lock shared while it
  // copies the keys, and sorts the copies after releasing it, a large index
  // on the global ParallelPool.
  std::vector<std::string> all_paths() const;

  // The number of entries. Takes the index lock shared.
  size_t size() const;

  // The record stored under a key equal to `path`. Takes the index lock shared.
  std::optional<IndexedFile> find(std::string_view path) const;

  std::shared_ptr<Index> index;
};

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_INDEX_ENGINE_H_
