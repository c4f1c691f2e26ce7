#ifndef TINDRAL_TESTS_TINDRAL_TEMP_TREE_H_
#define TINDRAL_TESTS_TINDRAL_TEMP_TREE_H_

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/path_style.h"

namespace tindral::testing {

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end of the test. Relative names use "/"; paths()
// gives them in the form the walk builds (native separators).
class TempTree {
 public:
  TempTree() {
    static std::atomic<int> counter{0};
    std::random_device random;
    const std::string leaf = "tindral-test-" + std::to_string(random()) + "-" + std::to_string(counter++);
    root_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::create_directories(root_);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static char separator() { return platform::kNativePathStyle == platform::PathStyle::kWindows ? '\\' : '/'; }

  // The root as the engine sees it.
  std::string root() const { return utf8(root_); }

  // `relative` ("a/b.txt") below the root, as the walk spells it.
  std::string path(std::string_view relative) const {
    std::string out = root();
    if (relative.empty()) return out;
    if (out.back() != separator()) out.push_back(separator());
    for (char c : relative) out.push_back(c == '/' ? separator() : c);
    return out;
  }

  std::filesystem::path fs_path(std::string_view relative) const {
    return root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  }

  // A file of `size` bytes; its folders are made as needed.
  void file(std::string_view relative, size_t size = 0) const {
    const std::filesystem::path p = fs_path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << std::string(size, 'x');
  }

  void folder(std::string_view relative) const { std::filesystem::create_directories(fs_path(relative)); }

  // A symbolic link at `relative` to `target` (relative to the root). False
  // when the system refuses to make one.
  bool link(std::string_view target, std::string_view relative, bool to_folder) const {
    std::error_code error;
    if (to_folder) {
      std::filesystem::create_directory_symlink(fs_path(target), fs_path(relative), error);
    } else {
      std::filesystem::create_symlink(fs_path(target), fs_path(relative), error);
    }
    return !error;
  }

  static std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tindral::testing

#endif  // TINDRAL_TESTS_TINDRAL_TEMP_TREE_H_
