#include "tindral/walk.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "tindral/parallel_pool.h"
#include "tindral/path_text.h"

namespace tindral {
namespace {

// A folder's kept entries in the order the OS listed them: files, and
// folders whose own listings follow them in the join.
struct Listing {
  static constexpr uint32_t kFile = std::numeric_limits<uint32_t>::max();
  static constexpr uint32_t kNotEntered = kFile - 1;

  struct Item {
    uint32_t name_end;  // in `names`; the name begins where the previous item's ends
    uint32_t child;     // kFile, kNotEntered, or the index of the folder's own listing
  };

  explicit Listing(std::string folder_path) : path(std::move(folder_path)) {}

  std::string path;
  std::string names;
  std::vector<Item> items;
  std::vector<platform::FileMetadata> metadata;  // of the file items, in their order, when read
};

bool is_walked_file(const platform::DirEntry& entry) {
  return !is_skipped_name(entry.name) && !entry.type.is_link() && !entry.type.is_directory();
}

void add_item(Listing& listing, std::string_view name, uint32_t child) {
  listing.names.append(name);
  listing.items.push_back({static_cast<uint32_t>(listing.names.size()), child});
}

void list_folder(Listing& listing, bool with_metadata) {
  const auto visit = [&](const platform::DirEntry& entry, const Result<platform::FileMetadata>* metadata) {
    if (is_skipped_name(entry.name)) return;
    if (entry.type.is_link()) return;
    if (entry.type.is_directory()) {
      add_item(listing, entry.name, Listing::kNotEntered);
      return;
    }
    if (with_metadata) {
      if (metadata == nullptr || !metadata->ok()) return;
      listing.metadata.push_back(metadata->value());
    }
    add_item(listing, entry.name, Listing::kFile);
  };
  // A folder that cannot be listed contributes nothing.
  (void)platform::list_directory_with_metadata(
      listing.path, [&](const platform::DirEntry& entry) { return with_metadata && is_walked_file(entry); },
      visit);
}

std::string_view item_name(const Listing& listing, size_t i) {
  const size_t begin = i == 0 ? 0 : listing.items[i - 1].name_end;
  return std::string_view(listing.names).substr(begin, listing.items[i].name_end - begin);
}

// Lists `root` and the folders below it level by level, each level's folders
// side by side on `pool`. Listings are appended level after level, so the
// folders of one level sit next to each other and none moves while a level
// is listed.
std::vector<Listing> list_tree(std::string_view root, bool with_metadata, ParallelPool& pool) {
  std::vector<Listing> listings;
  listings.emplace_back(std::string(root));
  size_t begin = 0;
  for (int depth = 0; depth < kMaxWalkDepth && begin < listings.size(); ++depth) {
    const size_t end = listings.size();
    if (end - begin == 1) {
      list_folder(listings[begin], with_metadata);
    } else {
      pool.run(end - begin, [&](size_t k) { list_folder(listings[begin + k], with_metadata); });
    }
    // Entries at depth + 1 that are folders are listed only above the limit.
    if (depth + 1 < kMaxWalkDepth) {
      for (size_t f = begin; f < end; ++f) {
        for (size_t i = 0; i < listings[f].items.size(); ++i) {
          if (listings[f].items[i].child != Listing::kNotEntered) continue;
          std::string path = listings[f].path;
          append_child_path(path, item_name(listings[f], i), platform::kNativePathStyle);
          listings[f].items[i].child = static_cast<uint32_t>(listings.size());
          listings.emplace_back(std::move(path));
        }
      }
    }
    begin = end;
  }
  return listings;
}

void join_listing(const std::vector<Listing>& listings, size_t at, std::string& path, WalkedFiles& out) {
  const Listing& listing = listings[at];
  size_t file = 0;
  for (size_t i = 0; i < listing.items.size(); ++i) {
    const uint32_t child = listing.items[i].child;
    if (child == Listing::kNotEntered) continue;
    if (child != Listing::kFile) {
      join_listing(listings, child, path, out);
      continue;
    }
    path = listing.path;
    append_child_path(path, item_name(listing, i), platform::kNativePathStyle);
    out.paths.push_back(path);
    if (!listing.metadata.empty()) out.metadata.push_back(listing.metadata[file++]);
  }
}

// The files of the listings in walk order: each folder's contents right
// after its own entry.
void join_tree(const std::vector<Listing>& listings, bool with_metadata, WalkedFiles& out) {
  size_t count = 0;
  size_t bytes = 0;
  for (const Listing& listing : listings) {
    for (size_t i = 0; i < listing.items.size(); ++i) {
      if (listing.items[i].child != Listing::kFile) continue;
      ++count;
      bytes += listing.path.size() + 1 + item_name(listing, i).size();
    }
  }
  out.paths.reserve(count, bytes);
  if (with_metadata) out.metadata.reserve(count);
  std::string path;
  join_listing(listings, 0, path, out);
}

WalkedFiles walk(std::string_view root, bool with_metadata, ParallelPool& pool) {
  WalkedFiles out;
  Result<platform::EntryType> type = platform::own_type(root);
  if (!type.ok()) return out;
  const bool skipped = is_skipped_entry(root, platform::kNativePathStyle);
  if (type->is_link()) {
    // A root link is entered when it leads to a folder, even when its own
    // name is skipped; a link is never a file of the index itself.
    Result<platform::FileMetadata> target = platform::file_metadata(root);
    if (target.ok() && target->is_directory)
      join_tree(list_tree(root, with_metadata, pool), with_metadata, out);
    return out;
  }
  if (skipped) return out;
  if (type->is_directory()) {
    join_tree(list_tree(root, with_metadata, pool), with_metadata, out);
  } else if (!with_metadata) {
    out.paths.push_back(root);
  } else if (Result<platform::FileMetadata> metadata = platform::file_metadata(root); metadata.ok()) {
    out.paths.push_back(root);
    out.metadata.push_back(*metadata);
  }
  return out;
}

}  // namespace

std::vector<std::string> PathList::to_vector() const {
  std::vector<std::string> paths;
  paths.reserve(size());
  for (size_t i = 0; i < size(); ++i) paths.emplace_back((*this)[i]);
  return paths;
}

bool is_skipped_name(std::string_view name) {
  // Byte tests on the raw name agree with tests on its lossy text: a
  // replacement character can neither be a leading "." nor part of one of
  // the fixed names.
  if (name.empty()) return false;
  return name[0] == '.' || name == "target" || name == "node_modules" || name == "$Recycle.Bin" ||
         name == "System Volume Information";
}

bool is_skipped_entry(std::string_view entry_path, platform::PathStyle style) {
  const std::string_view name = file_name_bytes(entry_path, style);
  return is_skipped_name(name.empty() ? entry_path : name);
}

void append_child_path(std::string& folder, std::string_view name, platform::PathStyle style) {
  const bool windows = style == platform::PathStyle::kWindows;
  bool separated = false;
  if (!folder.empty()) {
    const char last = folder.back();
    separated = last == '/' || (windows && last == '\\');
  }
  const bool bare_drive = windows && folder.size() == 2 && folder[1] == ':' &&
                          ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
  if (!separated && !bare_drive) folder.push_back(windows ? '\\' : '/');
  folder.append(name);
}

PathList collect_files(std::string_view root) {
  return walk(root, /*with_metadata=*/false, ParallelPool::global()).paths;
}

WalkedFiles collect_files_with_metadata(std::string_view root, ParallelPool& pool) {
  return walk(root, /*with_metadata=*/true, pool);
}

}  // namespace tindral
