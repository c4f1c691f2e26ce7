#ifndef TINDRAL_TINDRAL_FILE_MAP_H_
#define TINDRAL_TINDRAL_FILE_MAP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"
#include "tindral/indexed_file.h"
#include "tindral/name_match.h"
#include "tindral/path_key.h"

namespace tindral {

// The index's map from path to IndexedFile. Keys are equal by the path-key
// rules of the style; the hash is keyed by a secret seed.
//
// The layout serves the search: entries sit in one array in the map's own
// iteration order (the order of first insertion), paths in one buffer, and the
// names in another, each name followed by kNameEnd, in entry order, so that a
// search streams through the names without touching the entries. Equal keys
// always have the same file name, so replacing an entry never moves its name.
//
// Not thread-safe; the index lock guards it.
class FileMap {
 public:
  // A byte that valid UTF-8 never holds, so no name and no query word has it.
  static constexpr char kNameEnd = '\xFF';

  FileMap(HashSeed seed, platform::PathStyle style);

  // Adds `file` under the key `file.path`, or, when an equal key exists,
  // keeps that key and gives it `file` in place of its record.
  void insert_or_assign(const IndexedFile& file) {
    insert_or_assign(file.path, file.name, file.extension, file.size, file.modified);
  }
  // The same from the record's parts; `name` is the path's file name text.
  void insert_or_assign(std::string_view path, std::string_view name, std::string_view extension,
                        uint64_t size, uint64_t modified) {
    insert_or_assign_hashed(hash_path_key(path, style_, seed_), path, name, extension, size, modified);
  }

  // The same with the key's hash computed beforehand (a scan computes it on
  // the pool, outside the lock). REQUIRES: hash == hash_path_key(path, style,
  // seed) for this map's style and seed.
  void insert_or_assign_hashed(uint64_t hash, std::string_view path, std::string_view name,
                               std::string_view extension, uint64_t size, uint64_t modified);

  // The index of the entry whose key equals `path`, or nothing. REQUIRES: as
  // for insert_or_assign_hashed. An index once found names that entry for
  // the life of the map: entries are never removed or moved.
  std::optional<size_t> find_entry_hashed(uint64_t hash, std::string_view path) const {
    const uint64_t slot = slots_[find_slot(path, hash)];
    if (slot == 0) return std::nullopt;
    return static_cast<size_t>(slot & 0xFFFFFFFFull) - 1;
  }

  // Gives entry `index` the record of `path`, a key equal to the entry's
  // own: what insert_or_assign does when it finds the key.
  void assign_entry(size_t index, std::string_view path, std::string_view extension, uint64_t size,
                    uint64_t modified);

  // The same for a record whose path has the very bytes of the entry's key,
  // which needs no look at the path.
  void assign_entry_own_key(size_t index, std::string_view extension, uint64_t size, uint64_t modified) {
    Entry& entry = entries_[index];
    entry.path_offset = entry.key_offset;
    entry.path_length = entry.key_length;
    set_values(entry, extension, size, modified);
  }

  // Whether entry `index` already holds what assign_entry_own_key would give
  // it, so that assigning it would change nothing.
  bool entry_holds(size_t index, std::string_view extension, uint64_t size, uint64_t modified) const {
    const Entry& entry = entries_[index];
    return entry.size == size && entry.modified == modified && entry.path_offset == entry.key_offset &&
           entry.extension == extension;
  }

  // A count that every insert and assignment raises: while it stays the same,
  // what a reader saw of the map is still true.
  uint64_t changes() const { return changes_; }

  // Makes room for `entries` more entries holding `path_bytes` and
  // `name_bytes` more bytes, so that a scan's inserts grow each buffer at most
  // once instead of step by step.
  void reserve_more(size_t entries, size_t path_bytes, size_t name_bytes);

  size_t size() const { return entries_.size(); }
  std::optional<IndexedFile> find(std::string_view path) const;

  // The key of entry `i`, 0 <= i < size(), in iteration order.
  std::string_view key(size_t i) const {
    const Entry& entry = entries_[i];
    return std::string_view(paths_).substr(entry.key_offset, entry.key_length);
  }

  // Every entry's name, each followed by kNameEnd, in iteration order, with
  // the offset of every kNamesPerMark-th one, for searching. A name that is
  // not valid Unicode is stored empty.
  static constexpr size_t kNamesPerMark = 1024;
  NameList name_list() const { return NameList{names_, kNameEnd, kNamesPerMark, name_marks_}; }

 private:
  struct Entry {
    uint64_t hash;
    uint64_t key_offset;
    // The record's path; the key's own bytes unless a replacement spelled
    // the same key differently.
    uint64_t path_offset;
    uint64_t name_offset;
    uint32_t key_length;
    uint32_t path_length;
    uint32_t name_length;
    uint64_t size;
    uint64_t modified;
    std::string extension;
  };

  // The slot that holds `path`, or the empty slot where it would go.
  size_t find_slot(std::string_view path, uint64_t hash) const;
  void grow();

  // An assignment's last step: the record's values, and the change counted.
  void set_values(Entry& entry, std::string_view extension, uint64_t size, uint64_t modified) {
    entry.size = size;
    entry.modified = modified;
    entry.extension = extension;
    ++changes_;
  }

  HashSeed seed_;
  platform::PathStyle style_;
  std::vector<Entry> entries_;
  std::string paths_;
  std::string names_;
  std::vector<uint64_t> name_marks_;  // offset in names_ of every kNamesPerMark-th name
  // Open addressing with linear probing. A slot holds the top 32 bits of the
  // key's hash above the entry index + 1 (0 for empty), so that a probe
  // looks at an entry only when its hash is likely the same.
  std::vector<uint64_t> slots_;
  uint64_t changes_ = 0;
};

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_FILE_MAP_H_
