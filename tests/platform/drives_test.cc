#include "platform/drives.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/internal/mount_table.h"
#include "support/temp_folder.h"

namespace tindral::platform {
namespace {

using tindral::testing::native_is_windows;

TEST(DriveRootCandidatesTest, NativeRoots) {
  const std::vector<std::string> roots = drive_root_candidates();
  ASSERT_FALSE(roots.empty());
  if (native_is_windows()) {
    ASSERT_EQ(roots.size(), 24u);
    for (size_t i = 0; i < roots.size(); ++i) {
      EXPECT_EQ(roots[i], (std::string{static_cast<char>('C' + i), ':', '\\'}));
    }
  } else {
    EXPECT_EQ(roots.front(), "/");
    EXPECT_EQ(std::set<std::string>(roots.begin(), roots.end()).size(), roots.size())
        << "a root listed twice";
  }
}

TEST(DriveRootCandidatesTest, FirstRootIsAFolderWithMetadata) {
  // "/" always exists; so does C:\ on Windows and under Wine.
  const std::string root = drive_root_candidates().front();
  const Result<EntryType> type = own_type(root);
  ASSERT_TRUE(type.ok()) << root << ": " << type.error().text;
  EXPECT_TRUE(type->is_directory()) << root;
  EXPECT_FALSE(type->is_link()) << root;
  EXPECT_TRUE(file_metadata(root).ok()) << root;
}

constexpr std::string_view kFilesystems =
    "nodev\tsysfs\n"
    "nodev\tproc\n"
    "nodev\ttmpfs\n"
    "nodev\toverlay\n"
    "\text4\n"
    "\tvfat\n"
    "\tbtrfs\n";

TEST(MountTableTest, BlockDeviceFileSystemsInTableOrder) {
  struct Row {
    const char* name;
    std::string mounts;
    std::string_view filesystems;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"empty table", "", kFilesystems, {"/"}},
      {"root itself is not repeated", "/dev/sda1 / ext4 rw 0 0\n", kFilesystems, {"/"}},
      {"virtual file systems are left out",
       "proc /proc proc rw 0 0\nsysfs /sys sysfs rw 0 0\ntmpfs /run tmpfs rw 0 0\noverlay / overlay rw 0 0\n",
       kFilesystems,
       {"/"}},
      {"table order kept",
       "/dev/sdb1 /media/usb vfat rw 0 0\n/dev/sda2 /home ext4 rw 0 0\n/dev/sda3 /data btrfs rw 0 0\n",
       kFilesystems,
       {"/", "/media/usb", "/home", "/data"}},
      {"escaped blank, tab and backslash",
       "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n/dev/sdc1 /mnt/a\\011b\\134c ext4 rw 0 0\n",
       kFilesystems,
       {"/", "/media/My Disk", "/mnt/a\tb\\c"}},
      {"mounted over twice, listed once",
       "/dev/sdb1 /mnt ext4 rw 0 0\n/dev/sdc1 /mnt vfat rw 0 0\n",
       kFilesystems,
       {"/", "/mnt"}},
      {"unknown type without a type list needs a device node",
       "/dev/sdb1 /mnt/disk ext4 rw 0 0\nproc /proc proc rw 0 0\n",
       "",
       {"/", "/mnt/disk"}},
      {"short line ignored", "garbage\n/dev/sdb1 /mnt ext4 rw 0 0", kFilesystems, {"/", "/mnt"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(internal::drive_roots_from_mount_table(row.mounts, row.filesystems), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tindral::platform
