#ifndef TINDRAL_TINDRAL_WALK_H_
#define TINDRAL_TINDRAL_WALK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_style.h"

namespace tindral {

// The deepest level the walk visits: the root is depth 0, its entries depth 1.
inline constexpr int kMaxWalkDepth = 8;

// The walk's result: file paths in walk order, held in one buffer so that a
// walk of a whole drive costs one allocation per growth step, not one per path.
class PathList {
 public:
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

// The regular files below `root` to kMaxWalkDepth, depth first in the order
// the OS lists each folder, with pruned folders and links below the root not
// entered. Every error is passed over. Runs on the calling thread.
PathList collect_files(std::string_view root);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_WALK_H_
