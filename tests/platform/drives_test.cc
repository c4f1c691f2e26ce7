/*
 * Tests where drive roots come from. drive_root_candidates is checked on the host system. The
 * mount-table parser drive_roots_from_mount_table is fed made-up tables along with an injected
 * predicate that decides which sources are block devices, so no real devices are consulted.
 */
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

using tindral::test_support::native_is_windows;

TEST(DriveRootCandidatesTest, NativeRoots) {
  const std::vector<std::string> roots = drive_root_candidates();
  ASSERT_FALSE(roots.empty());
  if (native_is_windows()) {
    // Windows offers 24 candidates, one per letter from C through Z.
    ASSERT_EQ(roots.size(), 24u);
    for (size_t i = 0; i < roots.size(); ++i) {
      // With i from 0 to 23, 'C' + i runs through 'C'..'Z', each followed by ":\\".
      EXPECT_EQ(roots[i], (std::string{static_cast<char>('C' + i), ':', '\\'}));
    }
  } else {
    EXPECT_EQ(roots.front(), "/");
    // Outside Windows the list starts with "/", and the set size equal to the list size proves no
    // root appears twice.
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

// The device nodes of a made-up machine; anything else below /dev is not a
// block device.
bool is_fake_block_device(const std::string& source) {
  // "/dev/disk by/x" holds a real blank, so it matches only once the \040 escape in the table
  // source has been decoded.
  static const std::set<std::string> kNodes = {"/dev/sda1",     "/dev/sda2", "/dev/sda3",
                                               "/dev/sdb1",     "/dev/sdc1", "/dev/mapper/vg-home",
                                               "/dev/disk by/x"};
  return kNodes.contains(source);
}

// "/" is always first, even for an empty table. A mount is kept only when its source passes the
// predicate and its type is not virtual, FUSE (except fuseblk) or network. Octal escapes are
// decoded in both fields, a repeated mount point is listed once, a short line is skipped, and a
// final line with no newline is still read.
TEST(MountTableTest, MountsBackedByABlockDeviceInTableOrder) {
  struct Row {
    const char* name;
    std::string mounts;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"empty table", "", {"/"}},
      {"root itself is not repeated", "/dev/sda1 / ext4 rw 0 0\n", {"/"}},
      {"virtual file systems are left out",
       "proc /proc proc rw 0 0\nsysfs /sys sysfs rw 0 0\ntmpfs /run tmpfs rw 0 0\noverlay / overlay rw 0 0\n",
       {"/"}},
      {"table order kept",
       "/dev/sdb1 /media/usb vfat rw 0 0\n/dev/sda2 /home ext4 rw 0 0\n/dev/sda3 /data btrfs rw 0 0\n",
       {"/", "/media/usb", "/home", "/data"}},
      {"device mapper node", "/dev/mapper/vg-home /home ext4 rw 0 0\n", {"/", "/home"}},
      {"escaped blank, tab and backslash",
       "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n/dev/sdc1 /mnt/a\\011b\\134c ext4 rw 0 0\n",
       {"/", "/media/My Disk", "/mnt/a\tb\\c"}},
      {"escaped source", "/dev/disk\\040by/x /mnt/x ext4 rw 0 0\n", {"/", "/mnt/x"}},
      {"mount point bytes kept as they are",
       "/dev/sdb1 /mnt/bad\xFF\xFEname ext4 rw 0 0\n",
       {"/", "/mnt/bad\xFF\xFEname"}},
      {"mounted over twice, listed once",
       "/dev/sdb1 /mnt ext4 rw 0 0\n/dev/sdc1 /mnt vfat rw 0 0\n",
       {"/", "/mnt"}},
      {"desktop FUSE mounts are left out",
       "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
       "portal /run/user/1000/doc fuse.portal rw 0 0\n"
       "u@host:/srv /home/u/remote fuse.sshfs rw 0 0\n"
       "/dev/sdb1 /media/fuse fuse rw 0 0\n"
       "/dev/sdc1 /media/sub fuse.anything rw 0 0\n",
       {"/"}},
      {"fuseblk on a disk is a drive", "/dev/sdb1 /media/ntfs fuseblk rw 0 0\n", {"/", "/media/ntfs"}},
      {"network mounts are left out",
       "server:/export /mnt/nfs nfs4 rw 0 0\n//server/share /mnt/smb cifs rw 0 0\n"
       "/dev/sdb1 /mnt/odd nfs rw 0 0\n",
       {"/"}},
      {"source that is no block device",
       "/dev/null /mnt/null ext4 rw 0 0\n/srv/disk.img /mnt/img ext4 rw 0 0\nsda1 /mnt/rel ext4 rw 0 0\n",
       {"/"}},
      {"short line ignored", "garbage\n/dev/sdb1 /mnt ext4 rw 0 0", {"/", "/mnt"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(internal::drive_roots_from_mount_table(
                  row.mounts, [](const std::string& source) { return is_fake_block_device(source); }),
              row.expected)
        << row.name;
  }
}

// Only device nodes are looked at: a path elsewhere may lie on a mount
// whose server is gone, and looking at it would hang.
TEST(MountTableTest, AsksOnlyAboutDeviceNodes) {
  std::vector<std::string> asked;
  // The recorder answers yes to every source, so any source it is never asked about was set aside
  // before the question.
  const auto record = [&](const std::string& source) {
    asked.push_back(source);
    return true;
  };
  internal::drive_roots_from_mount_table(
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/net/host/disk /mnt/auto ext4 rw 0 0\n"
      "/dev/sdb1 /mnt/sshfs fuse.sshfs rw 0 0\n"
      "/dev/sdc1 /mnt/disk ext4 rw 0 0\n",
      record);
  // Only /dev/sdc1 is asked about. The NFS source and the /net path are not device nodes, and the
  // fuse.sshfs type is rejected before its /dev source is looked at, so type checks come before
  // the device question.
  EXPECT_EQ(asked, std::vector<std::string>{"/dev/sdc1"});
}

}  // namespace
}  // namespace tindral::platform
