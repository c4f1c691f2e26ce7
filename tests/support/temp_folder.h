#ifndef TINDRAL_TESTS_SUPPORT_TEMP_FOLDER_H_
#define TINDRAL_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/path_style.h"

namespace tindral::test_support {

inline bool native_is_windows() { return platform::kNativePathStyle == platform::PathStyle::kWindows; }

// A path as the platform layer and the engine take it: bytes on Linux, WTF-8
// (here plain UTF-8) on Windows.
inline std::string text_of(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// A fresh folder of its own below the system's temporary folder, removed with
// everything in it at the end of the test. Relative names use "/" and are
// UTF-8; path() gives them in the form the walk builds (native separators).
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    std::random_device random;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "tindral-test-";
    leaf += info != nullptr ? info->name() : "test";
    leaf += "-" + std::to_string(random()) + "-" + std::to_string(counter++);
    for (char& c : leaf) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::create_directories(root_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static char separator() { return native_is_windows() ? '\\' : '/'; }

  const std::filesystem::path& root() const { return root_; }
  // The root as the engine sees it.
  std::string root_text() const { return text_of(root_); }

  std::filesystem::path operator/(std::string_view relative) const {
    return root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  }

  // `relative` ("a/b.txt") below the root, as the walk spells it.
  std::string path(std::string_view relative) const {
    std::string out = root_text();
    if (relative.empty()) return out;
    if (out.back() != separator()) out.push_back(separator());
    for (char c : relative) out.push_back(c == '/' ? separator() : c);
    return out;
  }

  // Writes `content` to the file `relative`, making its folders as needed,
  // and returns its path.
  std::filesystem::path write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path p = *this / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
  }

  // A file of `size` bytes; its folders are made as needed.
  void file(std::string_view relative, size_t size = 0) const { write(relative, std::string(size, 'x')); }

  void folder(std::string_view relative) const { std::filesystem::create_directories(*this / relative); }

  // A symbolic link at `relative` to `target` (relative to the root). False
  // when the system refuses to make one.
  bool link(std::string_view target, std::string_view relative, bool to_folder) const {
    std::error_code error;
    if (to_folder) {
      std::filesystem::create_directory_symlink(*this / target, *this / relative, error);
    } else {
      std::filesystem::create_symlink(*this / target, *this / relative, error);
    }
    return !error;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tindral::test_support

#endif  // TINDRAL_TESTS_SUPPORT_TEMP_FOLDER_H_
