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

// A built record, small and without a copy of its path: records[i] belongs
// to the walk's paths[i], which stays in the walk's list until the inserts
// are done.
struct BuiltRecord {
  static constexpr uint32_t kNew = UINT32_MAX;

  uint64_t hash;  // of the key, by the map's rules and seed
  uint64_t size;
  uint64_t modified;
  uint32_t name_offset;    // the file name's bytes within the path
  uint32_t name_length;    // 0 when there is no name or it is not valid Unicode
  uint32_t entry = kNew;   // the map's entry with an equal key, when one was found before the inserts
  bool unchanged = false;  // that entry held this very record when it was found
  std::string extension;
};

// build_indexed_file's work on a walked file, kept in the compact form above.
void build_record(const WalkedFiles& walked, size_t i, BuiltRecord& record) {
  const std::string_view path = walked.paths[i];
  const platform::FileMetadata& metadata = walked.metadata[i];
  const std::string_view name = path.substr(walked.name_offsets[i]);
  // The files of one folder come one after another, so the folder's
  // plainness is worked out once for all of them.
  thread_local std::string folder;
  thread_local bool folder_plain = false;
  const std::string_view this_folder = path.substr(0, walked.name_offsets[i]);
  if (this_folder != folder || folder.empty()) {
    folder.assign(this_folder);
    folder_plain = is_plain_path(folder + "x", platform::kNativePathStyle);
  }
  record.hash = folder_plain && is_plain_name(name, platform::kNativePathStyle)
                    ? hash_plain_path_key(path, platform::kNativePathStyle, process_hash_seed())
                    : hash_path_key(path, platform::kNativePathStyle, process_hash_seed());
  const bool has_name = !name.empty() && platform::is_valid_utf8(name);
  record.name_offset = has_name ? walked.name_offsets[i] : 0;
  record.name_length = has_name ? static_cast<uint32_t>(name.size()) : 0;
  record.size = metadata.size;
  record.modified = modified_from_file_time(metadata.last_write_file_time);
  record.extension = extension_text_of_name(name);
}

// The records of the walk, built on the pool a piece at a time. Each piece
// then finds, under the shared lock, the entries that already hold its keys,
// and which of them hold the very record already, so that the exclusive
// section only assigns to the others. A piece's shared hold is short, so a
// writer that waits behind it (and the readers behind the writer) wait
// little. Entries are never removed, so what is found stays true; a key that
// another scan adds meanwhile is found again by the insert itself. Returns
// the map's change count that every piece saw, or nothing when they saw
// different ones.
std::optional<uint64_t> build_records(const IndexEngine::Index& index, const WalkedFiles& walked,
                                      std::vector<BuiltRecord>& records, ParallelPool& pool) {
  constexpr size_t kPerPiece = 2048;
  const PathList& paths = walked.paths;
  records.resize(paths.size());
  const size_t pieces = (records.size() + kPerPiece - 1) / kPerPiece;
  std::vector<uint64_t> changes_seen(pieces);
  const auto build_piece = [&](size_t piece) {
    const size_t begin = piece * kPerPiece;
    const size_t end = std::min(records.size(), begin + kPerPiece);
    for (size_t i = begin; i < end; ++i) build_record(walked, i, records[i]);
    index.with_read_locked([&](const FileMap& map) {
      changes_seen[piece] = map.changes();
      for (size_t i = begin; i < end; ++i) {
        BuiltRecord& record = records[i];
        const std::optional<size_t> entry = map.find_entry_hashed(record.hash, paths[i]);
        if (!entry.has_value()) continue;
        record.entry = static_cast<uint32_t>(*entry);
        record.unchanged = map.entry_holds(*entry, paths[i], record.extension, record.size, record.modified);
      }
    });
  };
  // One record is built on the calling thread, more only on the pool.
  if (records.size() == 1) {
    build_piece(0);
  } else if (pieces > 0) {
    pool.run(pieces, build_piece);
  }
  if (pieces == 0) return std::nullopt;
  for (const uint64_t seen : changes_seen) {
    if (seen != changes_seen[0]) return std::nullopt;
  }
  return changes_seen[0];
}

}  // namespace

IndexEngine::IndexEngine()
    : index(std::make_shared<Index>(process_hash_seed(), platform::kNativePathStyle)) {}

uint64_t IndexEngine::scan(std::string_view root) {
  if (!platform::file_metadata(root).ok()) return 0;
  ParallelPool& pool = ParallelPool::global();
  const WalkedFiles walked = collect_files_with_metadata(root, pool);
  const PathList& paths = walked.paths;
  std::vector<BuiltRecord> records;
  const std::optional<uint64_t> changes_seen = build_records(*index, walked, records, pool);
  // A rescan of an unchanged tree finds every record in place already; only
  // the others need the exclusive section, in walk order.
  std::vector<uint32_t> work;
  size_t new_records = 0;
  size_t path_bytes = 0;
  size_t name_bytes = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const BuiltRecord& record = records[i];
    if (record.unchanged) continue;
    work.push_back(static_cast<uint32_t>(i));
    if (record.entry != BuiltRecord::kNew) continue;
    ++new_records;
    path_bytes += paths[i].size();
    name_bytes += record.name_length;
  }
  index->with_write_locked([&](FileMap& map) {
    // Another scan's inserts since the records were checked may have
    // replaced some of the records found in place; then this scan, whose
    // inserts come last, gives every found entry its own record again.
    const bool checks_hold = changes_seen.has_value() && *changes_seen == map.changes();
    const size_t count = checks_hold ? work.size() : records.size();
    const auto record_at = [&](size_t k) { return checks_hold ? work[k] : k; };
    map.reserve_more(new_records, path_bytes, name_bytes);
    constexpr size_t kPrefetchAhead = 16;
    for (size_t k = 0; k < count; ++k) {
      if (k + kPrefetchAhead < count) {
        const BuiltRecord& ahead = records[record_at(k + kPrefetchAhead)];
        if (ahead.entry != BuiltRecord::kNew) {
          map.prefetch_entry(ahead.entry);
        } else {
          map.prefetch(ahead.hash);
        }
      }
      const size_t i = record_at(k);
      const BuiltRecord& record = records[i];
      const std::string_view path = paths[i];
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

std::vector<std::string> IndexEngine::all_paths() const { return all_path_list().to_vector(); }

PathList IndexEngine::all_path_list() const {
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
  // Plain paths are ordered by their order keys, which one byte comparison
  // orders, kept in a second buffer at the same offsets.
  std::string order_bytes(bytes.size(), '\0');
  size_t offset = 0;
  for (Key& key : keys) {
    key.data = bytes.data() + offset;
    key.plain = is_plain_path(key.path(), style);
    if (key.plain) write_plain_order_key(key.path(), style, order_bytes.data() + offset);
    offset += key.size;
  }
  const char* const text_base = bytes.data();
  const char* const order_base = order_bytes.data();
  // Most walked paths are plain, and their order needs no parsing; the
  // two comparisons agree wherever both apply.
  const auto less = [style, text_base, order_base](const Key& a, const Key& b) {
    if (a.plain && b.plain) {
      return plain_order_key_less({order_base + (a.data - text_base), a.size},
                                  {order_base + (b.data - text_base), b.size});
    }
    return compare_paths(a.path(), b.path(), style) < 0;
  };
  PathList paths;
  paths.resize(keys.size(), bytes.size());
  // Where each sorted path begins in the list, so that pieces fill it side
  // by side.
  std::vector<size_t> begins(keys.size());
  const auto fill_begins = [&] {
    size_t at = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      begins[i] = at;
      at += keys[i].size;
    }
  };
  constexpr size_t kPerPiece = 4096;
  const auto copy_piece = [&](size_t piece) {
    const size_t end = std::min(keys.size(), (piece + 1) * kPerPiece);
    for (size_t i = piece * kPerPiece; i < end; ++i) paths.put(i, begins[i], keys[i].path(), {});
  };
  const size_t pieces = (keys.size() + kPerPiece - 1) / kPerPiece;
  if (pieces <= 4) {
    std::sort(keys.begin(), keys.end(), less);
    fill_begins();
    for (size_t piece = 0; piece < pieces; ++piece) copy_piece(piece);
  } else {
    ParallelPool& pool = ParallelPool::global();
    parallel_sort(pool, keys, less);
    fill_begins();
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
