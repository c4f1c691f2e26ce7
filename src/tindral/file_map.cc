#include "tindral/file_map.h"

#include <algorithm>

#include "platform/fatal.h"

namespace tindral {

FileMap::FileMap(HashSeed seed, platform::PathStyle style) : seed_(seed), style_(style), slots_(16, 0) {}

namespace {

uint64_t slot_value(uint64_t hash, size_t index) { return (hash & 0xFFFFFFFF00000000ull) | (index + 1); }
size_t slot_index(uint64_t slot) { return static_cast<size_t>(slot & 0xFFFFFFFFull) - 1; }

}  // namespace

size_t FileMap::find_slot(std::string_view path, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint64_t tag = hash & 0xFFFFFFFF00000000ull;
  size_t slot = static_cast<size_t>(hash) & mask;
  for (;;) {
    const uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if ((held & 0xFFFFFFFF00000000ull) == tag) {
      const size_t index = slot_index(held);
      // Equal bytes are equal keys, and a rescan spells its keys as before.
      if (entries_[index].hash == hash && (key(index) == path || path_keys_equal(key(index), path, style_))) {
        return slot;
      }
    }
    slot = (slot + 1) & mask;
  }
}

namespace {

// Grows `buffer` to hold `more` further elements: to twice its capacity at
// least, so that many small scans do not copy the index each time.
template <typename Buffer>
void reserve_for(Buffer& buffer, size_t more) {
  const size_t wanted = buffer.size() + more;
  if (wanted <= buffer.capacity()) return;
  buffer.reserve(std::max(wanted, buffer.capacity() * 2));
}

}  // namespace

void FileMap::reserve_more(size_t entries, size_t path_bytes, size_t name_bytes) {
  reserve_for(entries_, entries);
  reserve_for(paths_, path_bytes);
  reserve_for(names_, name_bytes + entries);
  size_t slots = slots_.size();
  while ((entries_.size() + entries) * 2 > slots) slots *= 2;
  if (slots != slots_.size()) {
    slots_.assign(slots / 2, 0);  // grow() doubles it and re-places every entry
    grow();
  }
}

void FileMap::grow() {
  std::vector<uint64_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t slot = static_cast<size_t>(entries_[i].hash) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = slot_value(entries_[i].hash, i);
  }
  slots_.swap(slots);
}

void FileMap::assign_entry(size_t index, std::string_view path, std::string_view extension, uint64_t size,
                           uint64_t modified) {
  if (path == key(index)) {
    assign_entry_own_key(index, extension, size, modified);
    return;
  }
  // Another spelling of the key ("c:\" after "C:\"). A rescan spells it the
  // same way each time, so the bytes go where the last spelling was when
  // they fit, and the buffer does not grow with every rescan.
  Entry& entry = entries_[index];
  const bool own_bytes = entry.path_offset != entry.key_offset;
  if (!own_bytes || entry.path_length < path.size()) {
    entry.path_offset = paths_.size();
    paths_.append(path);
  } else {
    paths_.replace(entry.path_offset, path.size(), path);
  }
  entry.path_length = static_cast<uint32_t>(path.size());
  set_values(entry, extension, size, modified);
}

void FileMap::insert_or_assign_hashed(uint64_t hash, std::string_view path, std::string_view name,
                                      std::string_view extension, uint64_t size, uint64_t modified) {
  const size_t slot = find_slot(path, hash);
  if (slots_[slot] != 0) {
    assign_entry(slot_index(slots_[slot]), path, extension, size, modified);
    return;
  }
  if (entries_.size() >= UINT32_MAX - 1 || path.size() > UINT32_MAX) {
    platform::fatal("the index cannot hold more entries");
  }
  Entry entry{};
  entry.hash = hash;
  entry.key_offset = paths_.size();
  entry.key_length = static_cast<uint32_t>(path.size());
  entry.path_offset = entry.key_offset;
  entry.path_length = entry.key_length;
  entry.name_offset = names_.size();
  entry.name_length = static_cast<uint32_t>(name.size());
  entry.size = size;
  entry.modified = modified;
  entry.extension = extension;
  paths_.append(path);
  if (entries_.size() % kNamesPerMark == 0) name_marks_.push_back(names_.size());
  names_.append(name);
  names_.push_back(kNameEnd);
  entries_.push_back(std::move(entry));
  slots_[slot] = slot_value(hash, entries_.size() - 1);
  ++changes_;
  // Keep the table at most half full so that probes stay short.
  if (entries_.size() * 2 > slots_.size()) grow();
}

std::optional<IndexedFile> FileMap::find(std::string_view path) const {
  const size_t slot = find_slot(path, hash_path_key(path, style_, seed_));
  if (slots_[slot] == 0) return std::nullopt;
  const Entry& entry = entries_[slot_index(slots_[slot])];
  IndexedFile file;
  file.path = paths_.substr(entry.path_offset, entry.path_length);
  file.name = names_.substr(entry.name_offset, entry.name_length);
  file.extension = entry.extension;
  file.size = entry.size;
  file.modified = entry.modified;
  return file;
}

}  // namespace tindral
