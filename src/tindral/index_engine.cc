#include "tindral/index_engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "platform/fs.h"
#include "platform/path_style.h"
#include "platform/system.h"
#include "platform/wtf8.h"
#include "tindral/name_match.h"
#include "tindral/parallel_pool.h"
#include "tindral/path_key.h"
#include "tindral/path_order.h"
#include "tindral/path_text.h"
#include "tindral/walk.h"

namespace tindral {
namespace {

const HashSeed& process_hash_seed() {
  static const HashSeed seed = random_hash_seed();
  return seed;
}

// A built record, small and without a copy of its path: the path is
// written again from its folder's listing where it is needed, and the size
// and date stay in the walk's metadata.
struct BuiltRecord {
  static constexpr uint32_t kNew = UINT32_MAX;

  uint64_t hash;              // of the key, by the map's rules and seed
  uint32_t name_offset;       // the file name's bytes within the path
  uint32_t name_length;       // 0 when there is no name or it is not valid Unicode
  uint32_t entry = kNew;      // the map's entry with an equal key, when one was found before the inserts
  uint32_t extension_offset;  // in its folder's `extensions`
  uint16_t extension_length;
  // The entry found holds the key in the very bytes of this path, so the
  // inserts need not write the path again to compare it.
  bool same_bytes_as_key = false;
  // The entry found already holds this very record: assigning it would
  // change nothing, as long as no other insert has touched the map since.
  bool held = false;
};

// One walked folder's records, in the order of its files, and the text of
// their extensions, one after the other.
struct FolderBuild {
  std::vector<BuiltRecord> records;
  std::string extensions;

  std::string_view extension(const BuiltRecord& record) const {
    return std::string_view(extensions).substr(record.extension_offset, record.extension_length);
  }
};

// build_indexed_file's work on a walked file whose path is `path`, kept in
// the compact form above.
void build_record(std::string_view path, FolderBuild& folder) {
  BuiltRecord& record = folder.records.emplace_back();
  record.hash = hash_path_key(path, platform::kNativePathStyle, process_hash_seed());
  const std::string_view name = file_name_bytes(path, platform::kNativePathStyle);
  const bool has_name = !name.empty() && platform::is_valid_utf8(name);
  record.name_offset = has_name ? static_cast<uint32_t>(name.data() - path.data()) : 0;
  record.name_length = has_name ? static_cast<uint32_t>(name.size()) : 0;
  const std::string extension = extension_text(path, platform::kNativePathStyle);
  record.extension_offset = static_cast<uint32_t>(folder.extensions.size());
  // A name's own bytes are fewer than 65536, and lower-casing at most
  // triples them.
  record.extension_length = static_cast<uint16_t>(extension.size());
  folder.extensions.append(extension);
}

// The records of a walk's files, folder by folder as the walk left them:
// folders[f].records[i] belongs to file i of folder f. Each folder's lists
// are small and built by the pool thread that built them, whose heap keeps
// the memory from one scan to the next.
struct FolderRecords {
  std::vector<FolderBuild> folders;
  // The map's change count when the earliest look at it began: while the
  // map still shows it, every record found held is held still.
  uint64_t changes_seen = UINT64_MAX;
};

// Builds every file's record on the pool, a run of whole folders at a time,
// and finds, under the shared lock and a run at a time, the entries that
// already hold the records' keys, so that the exclusive section only assigns
// to them, and only where they hold something else. A run's shared hold is
// short, so a writer that waits behind it (and the readers behind the
// writer) wait little. Entries are never removed, so what is found stays
// true; a key that another scan adds meanwhile is found again by the insert
// itself.
FolderRecords build_records(const WalkTree& tree, const IndexEngine::Index& index, ParallelPool& pool) {
  FolderRecords built_records;
  std::vector<FolderBuild>& folders = built_records.folders;
  folders.resize(tree.folder_count());
  std::atomic<uint64_t> changes_seen{UINT64_MAX};
  constexpr size_t kFilesPerRun = 2048;
  // Runs of whole folders of about kFilesPerRun files, as folder bounds.
  std::vector<size_t> bounds{0};
  size_t files = 0;
  for (size_t f = 0; f < tree.folder_count(); ++f) {
    files += tree.file_count(f);
    if (files >= kFilesPerRun) {
      bounds.push_back(f + 1);
      files = 0;
    }
  }
  if (bounds.back() != tree.folder_count()) bounds.push_back(tree.folder_count());
  const auto build_run = [&](size_t run) {
    std::string path;
    for (size_t f = bounds[run]; f < bounds[run + 1]; ++f) {
      folders[f].records.reserve(tree.file_count(f));
      for (size_t i = 0; i < tree.file_count(f); ++i) {
        tree.file_path(f, i, path);
        build_record(path, folders[f]);
      }
    }
    index.with_read_locked([&](const FileMap& map) {
      uint64_t seen = changes_seen.load(std::memory_order_relaxed);
      while (map.changes() < seen && !changes_seen.compare_exchange_weak(seen, map.changes())) {
      }
      for (size_t f = bounds[run]; f < bounds[run + 1]; ++f) {
        for (size_t i = 0; i < folders[f].records.size(); ++i) {
          BuiltRecord& record = folders[f].records[i];
          tree.file_path(f, i, path);
          const std::optional<size_t> entry = map.find_entry_hashed(record.hash, path);
          if (!entry.has_value()) continue;
          record.entry = static_cast<uint32_t>(*entry);
          record.same_bytes_as_key = map.key(*entry) == path;
          const platform::FileMetadata& metadata = tree.metadata(f, i);
          record.held = record.same_bytes_as_key &&
                        map.entry_holds(*entry, folders[f].extension(record), metadata.size,
                                        modified_from_file_time(metadata.last_write_file_time));
        }
      }
    });
  };
  pool.run(bounds.size() - 1, build_run);
  built_records.changes_seen = changes_seen.load();
  return built_records;
}

// Gives the record of file `i` of folder `f` to the map. `path` is scratch.
void insert_record(FileMap& map, const WalkTree& tree, const FolderRecords& built, size_t f, size_t i,
                   std::string& path) {
  const FolderBuild& folder = built.folders[f];
  const BuiltRecord& record = folder.records[i];
  const std::string_view extension = folder.extension(record);
  const platform::FileMetadata& metadata = tree.metadata(f, i);
  const uint64_t modified = modified_from_file_time(metadata.last_write_file_time);
  if (record.entry != BuiltRecord::kNew && record.same_bytes_as_key) {
    map.assign_entry_own_key(record.entry, extension, metadata.size, modified);
    return;
  }
  tree.file_path(f, i, path);
  if (record.entry != BuiltRecord::kNew) {
    map.assign_entry(record.entry, path, extension, metadata.size, modified);
  } else {
    map.insert_or_assign_hashed(record.hash, path,
                                std::string_view(path).substr(record.name_offset, record.name_length),
                                extension, metadata.size, modified);
  }
}

}  // namespace

IndexEngine::IndexEngine()
    : index(std::make_shared<Index>(process_hash_seed(), platform::kNativePathStyle)) {}

uint64_t IndexEngine::scan(std::string_view root) {
  if (!platform::file_metadata(root).ok()) return 0;
  ParallelPool& pool = ParallelPool::global();
  const WalkTree tree = walk_tree(root, pool);
  const FolderRecords built = build_records(tree, *index, pool);
  // The files whose records the map does not hold yet, in walk order; on a
  // rescan of an unchanged tree there are none, and the exclusive hold has
  // nothing to do.
  std::vector<std::pair<uint32_t, uint32_t>> changed;
  size_t new_records = 0;
  size_t path_bytes = 0;
  size_t name_bytes = 0;
  tree.for_each_in_walk_order([&](size_t f, size_t i) {
    const BuiltRecord& record = built.folders[f].records[i];
    if (record.held) return;
    changed.emplace_back(static_cast<uint32_t>(f), static_cast<uint32_t>(i));
    if (record.entry != BuiltRecord::kNew) return;
    ++new_records;
    // A file's path is its folder's, a separator and its name.
    path_bytes += tree.folder_path(f).size() + 1 + record.name_length;
    name_bytes += record.name_length;
  });
  index->with_write_locked([&](FileMap& map) {
    map.reserve_more(new_records, path_bytes, name_bytes);
    std::string path;
    if (map.changes() == built.changes_seen) {
      for (const auto& [f, i] : changed) insert_record(map, tree, built, f, i, path);
    } else {
      // Another scan changed the map since its entries were compared, so
      // a record found held may no longer be: every record is given.
      tree.for_each_in_walk_order([&](size_t f, size_t i) { insert_record(map, tree, built, f, i, path); });
    }
  });
  return tree.file_count();
}

std::vector<std::string> IndexEngine::search(std::string_view query) const {
  const std::vector<QueryWord> words = query_words(query);
  return index->with_read_locked([&](const FileMap& map) {
    std::vector<ScoredEntry> candidates;
    score_names(map.name_list(), words, candidates);
    sort_by_score_desc(candidates);
    std::vector<std::string> paths;
    paths.reserve(candidates.size());
    for (const ScoredEntry& candidate : candidates) paths.emplace_back(map.key(candidate.entry));
    return paths;
  });
}

std::vector<std::string> IndexEngine::all_paths() const {
  // The keys are copied into one buffer under the shared lock and sorted
  // after it is released: the copy is the whole index as one moment saw it,
  // so the order is the one a sort under the lock would give, while a scan
  // waiting to insert waits only for the copy. (The pool could not sort under
  // the lock anyway: a scan's pieces on the pool take it shared, and behind a
  // waiting writer they would wait for this call, which would wait for them.)
  struct Key {
    const char* data;
    uint32_t size;
    bool plain;
    std::string_view path() const { return {data, size}; }
  };
  std::string bytes;
  std::vector<Key> keys;
  index->with_read_locked([&](const FileMap& map) {
    size_t total = 0;
    for (size_t i = 0; i < map.size(); ++i) total += map.key(i).size();
    bytes.reserve(total);
    keys.reserve(map.size());
    // Both are fresh memory that this thread fills whole.
    platform::advise_large_pages(bytes.data(), total);
    platform::advise_large_pages(keys.data(), map.size() * sizeof(Key));
    for (size_t i = 0; i < map.size(); ++i) {
      const std::string_view key = map.key(i);
      keys.push_back({nullptr, static_cast<uint32_t>(key.size()), false});
      bytes.append(key);
    }
  });
  const platform::PathStyle style = platform::kNativePathStyle;
  size_t offset = 0;
  for (Key& key : keys) {
    key.data = bytes.data() + offset;
    key.plain = is_plain_path(key.path(), style);
    offset += key.size;
  }
  // Most walked paths are plain, and their order needs no parsing; the
  // two comparisons agree wherever both apply.
  const auto less = [style](const Key& a, const Key& b) {
    if (a.plain && b.plain) return plain_path_less(a.path(), b.path(), style);
    return compare_paths(a.path(), b.path(), style) < 0;
  };
  std::vector<std::string> paths(keys.size());
  constexpr size_t kPerPiece = 4096;
  const auto copy_piece = [&](size_t piece) {
    const size_t end = std::min(keys.size(), (piece + 1) * kPerPiece);
    for (size_t i = piece * kPerPiece; i < end; ++i) paths[i].assign(keys[i].data, keys[i].size);
  };
  const size_t pieces = (keys.size() + kPerPiece - 1) / kPerPiece;
  if (pieces <= 4) {
    std::sort(keys.begin(), keys.end(), less);
    for (size_t piece = 0; piece < pieces; ++piece) copy_piece(piece);
  } else {
    ParallelPool& pool = ParallelPool::global();
    parallel_sort(pool, keys, less);
    pool.run(pieces, copy_piece);
  }
  return paths;
}

size_t IndexEngine::size() const {
  return index->with_read_locked([](const FileMap& map) { return map.size(); });
}

std::optional<IndexedFile> IndexEngine::find(std::string_view path) const {
  return index->with_read_locked([&](const FileMap& map) { return map.find(path); });
}

}  // namespace tindral
