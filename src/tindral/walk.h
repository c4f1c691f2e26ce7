#ifndef TINDRAL_TINDRAL_WALK_H_
#define TINDRAL_TINDRAL_WALK_H_

#include <cstddef>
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

// The regular files below `root` to kMaxWalkDepth, depth first in the order
// the OS lists each folder, with pruned folders and links below the root not
// entered. Every error is passed over. The folders of each depth are listed
// side by side on the global ParallelPool (one folder alone on the calling
// thread) and the listings are joined in walk order at the end.
PathList collect_files(std::string_view root);

// The walk's files with what file_metadata reports for each, read while its
// folder is open; metadata[i] belongs to paths[i].
struct WalkedFiles {
  PathList paths;
  std::vector<platform::FileMetadata> metadata;
};

// collect_files on `pool`, leaving out the files whose metadata cannot be
// read.
WalkedFiles collect_files_with_metadata(std::string_view root, ParallelPool& pool);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_WALK_H_
