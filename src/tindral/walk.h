#ifndef TINDRAL_TINDRAL_WALK_H_
#define TINDRAL_TINDRAL_WALK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"
#include "platform/path_style.h"

namespace tindral {

// The deepest level the walk visits: the root is depth 0, its entries depth 1.
inline constexpr int kMaxWalkDepth = 8;

// The walk's result: file paths in walk order, held in one buffer so that a
// walk of a whole drive costs one allocation per growth step, not one per path.
class PathList {
 public:
  // Makes room for `count` more paths of `bytes` bytes in all.
  void reserve(size_t count, size_t bytes) {
    ends_.reserve(ends_.size() + count);
    bytes_.reserve(bytes_.size() + bytes);
  }
  void push_back(std::string_view path) {
    bytes_.append(path);
    ends_.push_back(bytes_.size());
  }
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  std::vector<std::string> to_vector() const;

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
};

// The walk's pruning test for an entry whose path is `entry_path`: the name
// tested is the path's file name, or the whole path when it has none (a drive
// root, ".", ".."). Skipped: a name that begins with "." or is exactly
// "target", "node_modules", "$Recycle.Bin" or "System Volume Information".
bool is_skipped_entry(std::string_view entry_path, platform::PathStyle style);

// The same test on a name already known.
bool is_skipped_name(std::string_view name);

// `folder` followed by a separator and `name`; no separator is added when
// `folder` already ends in one or, on Windows, is a bare drive such as "D:".
void append_child_path(std::string& folder, std::string_view name, platform::PathStyle style);

class ParallelPool;

// What a walk found, folder by folder where it listed them: each listed
// folder's path, and the names and metadata of the files it kept there. A
// scan works on the files where the walk left them: joining the paths of a
// whole drive into one list would copy every path once more, into fresh
// memory, on one thread.
class WalkTree {
 public:
  // Folder 0 is the root. When the root itself is the one file, folder 0
  // holds that file alone, and its path is the root's.
  size_t folder_count() const { return folders_.size(); }
  size_t file_count() const { return file_count_; }
  std::string_view folder_path(size_t folder) const { return folders_[folder].path; }
  size_t file_count(size_t folder) const { return folders_[folder].file_items.size(); }
  const platform::FileMetadata& metadata(size_t folder, size_t file) const {
    return folders_[folder].metadata[file];
  }
  // Writes the full path of `file` of `folder` into `out`, replacing its
  // contents.
  void file_path(size_t folder, size_t file, std::string& out) const;

  // Calls visit(folder, file) for every file in walk order: depth first, each
  // folder's contents right after its own entry, every folder in the order
  // the OS listed it.
  template <typename Visit>
  void for_each_in_walk_order(Visit&& visit) const {
    if (!folders_.empty()) visit_folder(0, visit);
  }

 private:
  friend struct WalkTreeBuilder;

  // One listed folder's kept entries in the order the OS listed them: files,
  // and folders whose own listings follow them in walk order.
  struct Folder {
    static constexpr uint32_t kFile = UINT32_MAX;
    static constexpr uint32_t kNotEntered = kFile - 1;

    struct Item {
      uint32_t name_end;  // in `names`; the name begins where the previous item's ends
      uint32_t child;     // kFile, kNotEntered, or the index of the folder's own listing
    };

    explicit Folder(std::string folder_path) : path(std::move(folder_path)) {}

    std::string path;
    std::string names;
    std::vector<Item> items;
    std::vector<uint32_t> file_items;              // the file items' indices in `items`, in their order
    std::vector<platform::FileMetadata> metadata;  // of the file items, in their order, when read
    bool is_root_file = false;
  };

  template <typename Visit>
  void visit_folder(size_t at, Visit& visit) const {
    const Folder& folder = folders_[at];
    size_t file = 0;
    for (const Folder::Item& item : folder.items) {
      if (item.child == Folder::kFile) {
        visit(at, file++);
      } else if (item.child != Folder::kNotEntered) {
        visit_folder(item.child, visit);
      }
    }
  }

  std::vector<Folder> folders_;
  size_t file_count_ = 0;
};

// The regular files below `root` to kMaxWalkDepth, depth first in the order
// the OS lists each folder, with pruned folders and links below the root not
// entered, each file with what file_metadata reports for it, read while its
// folder is open; a file whose metadata cannot be read is left out. Every
// error is passed over. The folders of each depth are listed side by side on
// `pool` (one folder alone on the calling thread).
WalkTree walk_tree(std::string_view root, ParallelPool& pool);

// The walk's file paths alone, in walk order, without reading any file's
// metadata.
PathList collect_files(std::string_view root);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_WALK_H_
