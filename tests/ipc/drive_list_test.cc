#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ipc/commands.h"

namespace tindral::ipc {
namespace {

using platform::PathStyle;

std::vector<std::string> windows_candidates() {
  std::vector<std::string> roots;
  for (char c = 'C'; c <= 'Z'; ++c) roots.push_back(std::string(1, c) + ":\\");
  return roots;
}

struct DriveRow {
  const char* name;
  PathStyle style;
  std::vector<std::string> candidates;
  std::set<std::string> existing;
  std::vector<DriveInfo> expected;
};

TEST(DriveListTest, FixedNamesSizesAndFallback) {
  const DriveInfo fallback{"D:\\", "Primary Storage (D:)", 2048, 1024};
  const DriveRow rows[] = {
      {"C and D, C first",
       PathStyle::kWindows,
       windows_candidates(),
       {"D:\\", "C:\\"},
       {{"C:\\", "Local Disk (C:) \xE2\x80\x94 Windows", 1024, 512},
        {"D:\\", "Storage Disk (D:) \xE2\x80\x94 Fast Volume", 1024, 512}}},
      {"E and a removable G",
       PathStyle::kWindows,
       windows_candidates(),
       {"E:\\", "G:\\"},
       {{"E:\\", "Secondary Volume (E:)", 1024, 512}, {"G:\\", "Removable / Drive (G:)", 1024, 512}}},
      {"Z is the last probed",
       PathStyle::kWindows,
       windows_candidates(),
       {"Z:\\"},
       {{"Z:\\", "Removable / Drive (Z:)", 1024, 512}}},
      {"only A and B exist: never probed",
       PathStyle::kWindows,
       windows_candidates(),
       {"A:\\", "B:\\"},
       {fallback}},
      {"nothing exists", PathStyle::kWindows, windows_candidates(), {}, {fallback}},
      {"Linux root and a mount point",
       PathStyle::kPosix,
       {"/", "/media/usb stick"},
       {"/", "/media/usb stick"},
       {{"/", "Local Disk (/) \xE2\x80\x94 Linux", 1024, 512},
        {"/media/usb stick", "Removable / Drive (/media/usb stick)", 1024, 512}}},
      {"Linux mount point that cannot be probed",
       PathStyle::kPosix,
       {"/", "/mnt/gone"},
       {"/"},
       {{"/", "Local Disk (/) \xE2\x80\x94 Linux", 1024, 512}}},
      {"Linux with nothing probed", PathStyle::kPosix, {"/"}, {}, {fallback}},
  };
  for (const DriveRow& row : rows) {
    std::vector<std::string> probed;
    const std::vector<DriveInfo> drives = drive_list(
        row.candidates,
        [&](std::string_view root) {
          probed.emplace_back(root);
          return row.existing.count(std::string(root)) > 0;
        },
        row.style);
    EXPECT_TRUE(drives == row.expected) << row.name;
    EXPECT_EQ(probed, row.candidates) << row.name << ": every candidate is probed once, in order";
  }
}

}  // namespace
}  // namespace tindral::ipc
