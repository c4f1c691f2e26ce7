#include "tindral/index_engine.h"

#include <algorithm>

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
  uint64_t hash;  // of the key, by the map's rules and seed
  uint32_t path_index;
  uint32_t name_offset;  // the file name's bytes within the path
  uint32_t name_length;  // 0 when there is no name or it is not valid Unicode
  uint64_t size;
  uint64_t modified;
  std::string extension;
};

// build_indexed_file's work, kept in the compact form above.
std::optional<BuiltRecord> build_record(const PathList& paths, size_t i) {
  const std::string_view path = paths[i];
  Result<platform::FileMetadata> metadata = platform::file_metadata(path);
  if (!metadata.ok()) return std::nullopt;
  BuiltRecord record;
  record.hash = hash_path_key(path, platform::kNativePathStyle, process_hash_seed());
  record.path_index = static_cast<uint32_t>(i);
  const std::string_view name = file_name_bytes(path, platform::kNativePathStyle);
  const bool has_name = !name.empty() && platform::is_valid_utf8(name);
  record.name_offset = has_name ? static_cast<uint32_t>(name.data() - path.data()) : 0;
  record.name_length = has_name ? static_cast<uint32_t>(name.size()) : 0;
  record.size = metadata->size;
  record.modified = modified_from_file_time(metadata->last_write_file_time);
  record.extension = extension_text(path, platform::kNativePathStyle);
  return record;
}

// True when path order of `path` against another such path is plain byte
// order with the separator ranked below every other byte: a root and then
// ordinary names, each after one separator ("/a/b", or "C:\a\b" on
// Windows). Then no component is empty, ".", ".." or a prefix other than the
// drive, whose letter alone compares without regard to case.
bool is_plain_path(std::string_view path, platform::PathStyle style) {
  const bool windows = style == platform::PathStyle::kWindows;
  const char sep = windows ? '\\' : '/';
  size_t at = 0;
  if (windows) {
    if (path.size() < 3 || path[1] != ':' || path[2] != sep) return false;
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
    if (path.find('/') != std::string_view::npos) return false;
    at = 2;
  } else if (path.empty() || path[0] != sep) {
    return false;
  }
  if (path.size() == at + 1) return true;  // the root alone
  if (path.back() == sep) return false;
  for (size_t i = path.find(sep, at); i != std::string_view::npos; i = path.find(sep, i + 1)) {
    const std::string_view next = path.substr(i + 1, std::min<size_t>(3, path.size() - i - 1));
    if (next.empty() || next[0] == sep) return false;
    if (next == "." || next.starts_with("./") || next.starts_with(".\\") || next == ".." ||
        next.starts_with("../") || next.starts_with("..\\")) {
      return false;
    }
  }
  return true;
}

// Path order of two plain paths (see is_plain_path).
bool plain_path_less(std::string_view a, std::string_view b, platform::PathStyle style) {
  size_t start = 0;
  char sep = '/';
  if (style == platform::PathStyle::kWindows) {
    sep = '\\';
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (upper(a[0]) != upper(b[0])) return upper(a[0]) < upper(b[0]);
    start = 2;
  }
  const auto [ia, ib] = std::mismatch(a.begin() + start, a.end(), b.begin() + start, b.end());
  if (ib == b.end()) return false;
  if (ia == a.end()) return true;
  const auto rank = [sep](char c) { return c == sep ? 0u : static_cast<unsigned char>(c) + 1u; };
  return rank(*ia) < rank(*ib);
}

}  // namespace

IndexEngine::IndexEngine()
    : index(std::make_shared<Index>(process_hash_seed(), platform::kNativePathStyle)) {}

uint64_t IndexEngine::scan(std::string_view root) {
  if (!platform::file_metadata(root).ok()) return 0;
  ParallelPool& pool = ParallelPool::global();
  const PathList paths = collect_files(root);
  const std::vector<BuiltRecord> records =
      parallel_filter_map<BuiltRecord>(pool, paths.size(), [&](size_t i) { return build_record(paths, i); });
  size_t path_bytes = 0;
  size_t name_bytes = 0;
  for (const BuiltRecord& record : records) {
    path_bytes += paths[record.path_index].size();
    name_bytes += record.name_length;
  }
  index->with_write_locked([&](FileMap& map) {
    map.reserve_more(records.size(), path_bytes, name_bytes);
    constexpr size_t kPrefetchAhead = 16;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i + kPrefetchAhead < records.size()) map.prefetch(records[i + kPrefetchAhead].hash);
      const BuiltRecord& record = records[i];
      const std::string_view path = paths[record.path_index];
      map.insert_or_assign_hashed(record.hash, path, path.substr(record.name_offset, record.name_length),
                                  record.extension, record.size, record.modified);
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
  return index->with_read_locked([&](const FileMap& map) {
    const platform::PathStyle style = platform::kNativePathStyle;
    struct Key {
      std::string_view path;
      bool plain;
    };
    std::vector<Key> keys;
    keys.reserve(map.size());
    for (size_t i = 0; i < map.size(); ++i) keys.push_back({map.key(i), is_plain_path(map.key(i), style)});
    // Most walked paths are plain, and their order needs no parsing; the
    // two comparisons agree wherever both apply.
    std::sort(keys.begin(), keys.end(), [style](const Key& a, const Key& b) {
      if (a.plain && b.plain) return plain_path_less(a.path, b.path, style);
      return compare_paths(a.path, b.path, style) < 0;
    });
    std::vector<std::string> paths;
    paths.reserve(keys.size());
    for (const Key& key : keys) paths.emplace_back(key.path);
    return paths;
  });
}

size_t IndexEngine::size() const {
  return index->with_read_locked([](const FileMap& map) { return map.size(); });
}

std::optional<IndexedFile> IndexEngine::find(std::string_view path) const {
  return index->with_read_locked([&](const FileMap& map) { return map.find(path); });
}

}  // namespace tindral
