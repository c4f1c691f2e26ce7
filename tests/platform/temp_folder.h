#ifndef TINDRAL_TESTS_PLATFORM_TEMP_FOLDER_H_
#define TINDRAL_TESTS_PLATFORM_TEMP_FOLDER_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace tindral::testing {

inline bool native_is_windows() { return platform::kNativePathStyle == platform::PathStyle::kWindows; }

// A path as the platform layer takes it: bytes on Linux, WTF-8 (here plain
// UTF-8) on Windows.
inline std::string text_of(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// A fresh folder below the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "tindral-platform-";
    leaf += info != nullptr ? info->name() : "test";
    leaf +=
        "-" + std::to_string(counter++) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000);
    for (char& c : leaf) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path operator/(std::string_view name) const { return root_ / std::filesystem::path(name); }

  // Writes `content` to the file `name` below the folder and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view content) const {
    const std::filesystem::path path = *this / name;
    std::ofstream out(path, std::ios::binary);
    out << content;
    return path;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tindral::testing

#endif  // TINDRAL_TESTS_PLATFORM_TEMP_FOLDER_H_
