#include "tindral/index_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/fs.h"
#include "platform/path_style.h"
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

// A built record, small and without a copy of its path: the path stays in
// the walk's list until the inserts are done.
struct BuiltRecord {
  static constexpr uint32_t kNew = UINT32_MAX;

  uint64_t hash;  // of the key, by the map's rules and seed
  uint32_t path_index;
  uint32_t name_offset;   // the file name's bytes within the path
  uint32_t name_length;   // 0 when there is no name or it is not valid Unicode
  uint32_t entry = kNew;  // the map's entry with an equal key, when one was found before the inserts
  uint64_t size;
  uint64_t modified;
  std::string extension;
};

// build_indexed_file's work on a walked file, kept in the compact form above.
BuiltRecord build_record(const WalkedFiles& walked, size_t i) {
  const std::string_view path = walked.paths[i];
  const platform::FileMetadata& metadata = walked.metadata[i];
  BuiltRecord record;
  record.hash = hash_path_key(path, platform::kNativePathStyle, process_hash_seed());
  record.path_index = static_cast<uint32_t>(i);
  const std::string_view name = file_name_bytes(path, platform::kNativePathStyle);
  const bool has_name = !name.empty() && platform::is_valid_utf8(name);
  record.name_offset = has_name ? static_cast<uint32_t>(name.data() - path.data()) : 0;
  record.name_length = has_name ? static_cast<uint32_t>(name.size()) : 0;
  record.size = metadata.size;
  record.modified = modified_from_file_time(metadata.last_write_file_time);
  record.extension = extension_text(path, platform::kNativePathStyle);
  return record;
}

// Finds, under the shared lock and a piece at a time on the pool, the
// entries that already hold the records' keys, so that the exclusive section
// only assigns to them. A piece's shared hold is short, so a writer that
// waits behind it (and the readers behind the writer) wait little. Entries
// are never removed, so what is found stays true; a key that another scan
// adds meanwhile is found again by the insert itself.
void find_existing_entries(const IndexEngine::Index& index, const PathList& paths,
                           std::vector<BuiltRecord>& records, ParallelPool& pool) {
  constexpr size_t kPerPiece = 2048;
  const size_t pieces = (records.size() + kPerPiece - 1) / kPerPiece;
  const auto find_piece = [&](size_t piece) {
    const size_t end = std::min(records.size(), (piece + 1) * kPerPiece);
    index.with_read_locked([&](const FileMap& map) {
      for (size_t i = piece * kPerPiece; i < end; ++i) {
        BuiltRecord& record = records[i];
        const std::optional<size_t> entry = map.find_entry_hashed(record.hash, paths[record.path_index]);
        if (entry.has_value()) record.entry = static_cast<uint32_t>(*entry);
      }
    });
  };
  if (pieces == 1) {
    find_piece(0);
  } else if (pieces > 1) {
    pool.run(pieces, find_piece);
  }
}

}  // namespace

IndexEngine::IndexEngine()
    : index(std::make_shared<Index>(process_hash_seed(), platform::kNativePathStyle)) {}

uint64_t IndexEngine::scan(std::string_view root) {
  if (!platform::file_metadata(root).ok()) return 0;
  ParallelPool& pool = ParallelPool::global();
  const WalkedFiles walked = collect_files_with_metadata(root, pool);
  const PathList& paths = walked.paths;
  std::vector<BuiltRecord> records = parallel_filter_map<BuiltRecord>(
      pool, paths.size(), [&](size_t i) { return std::optional(build_record(walked, i)); });
  find_existing_entries(*index, paths, records, pool);
  size_t new_records = 0;
  size_t path_bytes = 0;
  size_t name_bytes = 0;
  for (const BuiltRecord& record : records) {
    if (record.entry != BuiltRecord::kNew) continue;
    ++new_records;
    path_bytes += paths[record.path_index].size();
    name_bytes += record.name_length;
  }
  index->with_write_locked([&](FileMap& map) {
    map.reserve_more(new_records, path_bytes, name_bytes);
    constexpr size_t kPrefetchAhead = 16;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i + kPrefetchAhead < records.size()) {
        const BuiltRecord& ahead = records[i + kPrefetchAhead];
        if (ahead.entry != BuiltRecord::kNew) {
          map.prefetch_entry(ahead.entry);
        } else {
          map.prefetch(ahead.hash);
        }
      }
      const BuiltRecord& record = records[i];
      const std::string_view path = paths[record.path_index];
      if (record.entry != BuiltRecord::kNew) {
        map.assign_entry(record.entry, path, record.extension, record.size, record.modified);
      } else {
        map.insert_or_assign_hashed(record.hash, path, path.substr(record.name_offset, record.name_length),
                                    record.extension, record.size, record.modified);
      }
    }
  });
  return records.size();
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
