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
  // The path with the separator that append_child_path puts before a name,
  // and whether a name after it is the whole file name of the path, as it is
  // unless a verbatim root ends in "/", which is then part of the name.
  std::string prefix;
  bool names_at_end = true;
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
  listing.prefix = listing.path;
  append_child_path(listing.prefix, "", platform::kNativePathStyle);
  listing.names_at_end = file_name_bytes(listing.prefix + "x", platform::kNativePathStyle).size() == 1;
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
          std::string path = listings[f].prefix;
          path.append(item_name(listings[f], i));
          listings[f].items[i].child = static_cast<uint32_t>(listings.size());
          listings.emplace_back(std::move(path));
        }
      }
    }
    begin = end;
  }
  return listings;
}

// A stretch of one listing's items with no entered folder among them, and
// where its files go in the walk's list.
struct Run {
  uint32_t listing;
  uint32_t first_item;
  uint32_t end_item;
  uint32_t first_metadata;  // in the listing's metadata
  size_t first_path;
  size_t first_byte;
};

// The runs of the listings in walk order: each folder's contents right after
// its own entry. Counts the files and their path bytes as it goes.
void plan_runs(const std::vector<Listing>& listings, uint32_t at, std::vector<Run>& runs, size_t& paths,
               size_t& bytes) {
  const Listing& listing = listings[at];
  uint32_t files = 0;
  bool open = false;
  for (uint32_t i = 0; i < listing.items.size(); ++i) {
    const uint32_t child = listing.items[i].child;
    if (child == Listing::kNotEntered) continue;
    if (child != Listing::kFile) {
      if (open) runs.back().end_item = i;
      open = false;
      plan_runs(listings, child, runs, paths, bytes);
      continue;
    }
    if (!open) {
      runs.push_back({at, i, i, files, paths, bytes});
      open = true;
    }
    ++files;
    ++paths;
    bytes += listing.prefix.size() + item_name(listing, i).size();
  }
  if (open) runs.back().end_item = static_cast<uint32_t>(listing.items.size());
}

void fill_run(const std::vector<Listing>& listings, const Run& run, bool with_metadata, WalkedFiles& out) {
  const Listing& listing = listings[run.listing];
  size_t path = run.first_path;
  size_t byte = run.first_byte;
  uint32_t metadata = run.first_metadata;
  for (uint32_t i = run.first_item; i < run.end_item; ++i) {
    if (listing.items[i].child != Listing::kFile) continue;
    const std::string_view name = item_name(listing, i);
    out.paths.put(path, byte, listing.prefix, name);
    if (listing.names_at_end) {
      out.name_offsets[path] = static_cast<uint32_t>(listing.prefix.size());
    } else {
      const std::string_view full = out.paths[path];
      const std::string_view file_name = file_name_bytes(full, platform::kNativePathStyle);
      out.name_offsets[path] =
          static_cast<uint32_t>(file_name.empty() ? full.size() : file_name.data() - full.data());
    }
    if (with_metadata) out.metadata[path] = listing.metadata[metadata++];
    byte += listing.prefix.size() + name.size();
    ++path;
  }
}

// The files of the listings in walk order. The order is worked out on the
// calling thread a run at a time; the paths are written on the pool.
void join_tree(const std::vector<Listing>& listings, bool with_metadata, ParallelPool& pool,
               WalkedFiles& out) {
  std::vector<Run> runs;
  size_t count = 0;
  size_t bytes = 0;
  plan_runs(listings, 0, runs, count, bytes);
  out.paths.resize(count, bytes);
  out.name_offsets.resize(count);
  if (with_metadata) out.metadata.resize(count);
  // Pieces of whole runs with a few thousand paths each.
  constexpr size_t kPathsPerPiece = 4096;
  std::vector<size_t> piece_starts;
  for (size_t r = 0; r < runs.size(); ++r) {
    if (piece_starts.empty() || runs[r].first_path - runs[piece_starts.back()].first_path >= kPathsPerPiece) {
      piece_starts.push_back(r);
    }
  }
  piece_starts.push_back(runs.size());
  const auto fill_piece = [&](size_t piece) {
    for (size_t r = piece_starts[piece]; r < piece_starts[piece + 1]; ++r) {
      fill_run(listings, runs[r], with_metadata, out);
    }
  };
  const size_t pieces = piece_starts.size() - 1;
  if (pieces == 1) {
    fill_piece(0);
  } else if (pieces > 1) {
    pool.run(pieces, fill_piece);
  }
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
      join_tree(list_tree(root, with_metadata, pool), with_metadata, pool, out);
    return out;
  }
  if (skipped) return out;
  if (type->is_directory()) {
    join_tree(list_tree(root, with_metadata, pool), with_metadata, pool, out);
    return out;
  }
  if (with_metadata) {
    Result<platform::FileMetadata> metadata = platform::file_metadata(root);
    if (!metadata.ok()) return out;
    out.metadata.push_back(*metadata);
  }
  out.paths.push_back(root);
  const std::string_view name = file_name_bytes(root, platform::kNativePathStyle);
  out.name_offsets.push_back(static_cast<uint32_t>(name.empty() ? root.size() : name.data() - root.data()));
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
