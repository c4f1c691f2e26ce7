/*
 * Checks how drive_list turns candidate roots and a probe callback into drive entries, how
 * drive_list_json serializes them, how resolve_drive_scope maps scope text from the page back to a
 * raw root, and how drive_roots_from_mount_table picks candidates from mount-table lines. Each
 * test injects the probe as a lambda, so no real disk is examined; the lambdas record the probing
 * order or block to imitate a dead mount. PathStyle selects between Windows drive letters and
 * POSIX mount points, which receive different display names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/commands.h"
#include "ipc/reply_json.h"
#include "platform/internal/mount_table.h"

namespace tindral::ipc {
namespace {

using platform::PathStyle;

// Letters C through Z only, 24 roots; A and B are never candidates, which is why a row where only
// they exist ends up with the fallback.
std::vector<std::string> windows_candidates() {
  std::vector<std::string> roots;
  for (char c = 'C'; c <= 'Z'; ++c) roots.push_back(std::string(1, c) + ":\\");
  return roots;
}

// existing is the set of roots the probe reports as present; expected is in candidate order,
// whatever the order of existing.
struct DriveRow {
  const char* name;
  PathStyle style;
  std::vector<std::string> candidates;
  std::set<std::string> existing;
  std::vector<DriveInfo> expected;
};

TEST(DriveListTest, FixedNamesSizesAndFallback) {
  // The entry drive_list returns when no candidate probes as present, for either path style.
  const DriveInfo fallback{"D:\\", "Primary Storage (D:)", 2048, 1024};
  // The first row lists D before C in existing, yet C comes first because output follows candidate
  // order; in the last row each invalid byte becomes one U+FFFD in both the root and its display
  // name.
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
      {"Linux mount point that is not UTF-8 gets its lossy text",
       PathStyle::kPosix,
       {"/", "/mnt/bad\xFF\xFEname"},
       {"/", "/mnt/bad\xFF\xFEname"},
       {{"/", "Local Disk (/) \xE2\x80\x94 Linux", 1024, 512},
        {"/mnt/bad\uFFFD\uFFFDname", "Removable / Drive (/mnt/bad\uFFFD\uFFFDname)", 1024, 512}}},
  };
  for (const DriveRow& row : rows) {
    std::vector<std::string> probed;
    const std::vector<DriveInfo> drives = drive_list(
        row.candidates,
        [&](std::string_view root) {
          // Every root the probe sees is recorded so the probing order can be compared with the
          // candidates.
          probed.emplace_back(root);
          return row.existing.count(std::string(root)) > 0;
        },
        row.style);
    EXPECT_TRUE(drives == row.expected) << row.name;
    // Each candidate must be probed exactly once and in order, whether or not an earlier root was
    // found and even when none exist.
    EXPECT_EQ(probed, row.candidates) << row.name << ": every candidate is probed once, in order";
  }
}

// One mount point whose name is not UTF-8 used to make the whole reply
// unreadable to the page, which then kept no drive at all.
TEST(DriveListTest, ReplyWithABadMountPointNameIsUtf8AndNamesEveryDrive) {
  // The probe reports every root as present, so all three appear in the reply.
  const std::vector<std::string> candidates = {"/", "/mnt/bad\xFF\xFEname", "/media/usb"};
  const std::string json = drive_list_json(drive_list(
      candidates, [](std::string_view) { return true; }, PathStyle::kPosix));
  // Parsing is the check itself: a successful parse proves the reply is valid UTF-8.
  const nlohmann::json parsed = nlohmann::json::parse(json);  // throws on bytes that are not UTF-8
  ASSERT_EQ(parsed.size(), 3u);
  // Only the bad mount point's text changes; the entry after it keeps its exact bytes.
  EXPECT_EQ(parsed[1]["letter"], "/mnt/bad\uFFFD\uFFFDname");
  EXPECT_EQ(parsed[2]["letter"], "/media/usb");
}

struct ScopeRow {
  const char* name;
  PathStyle style;
  std::vector<std::string> candidates;
  std::string scope;
  std::string root;  // empty when the scope is refused
};

// An exact match is kept as it stands, as with a folder really named with U+FFFD; otherwise scope
// text equal to the lossy form of one candidate maps back to that candidate's raw bytes; the same
// root listed twice still counts as one, while two distinct roots with the same lossy text are
// refused.
TEST(DriveListTest, ScopeFromTheListReachesItsRoot) {
  const std::string bad = "/mnt/bad\xFF\xFEname";
  const std::string lossy = "/mnt/bad\uFFFD\uFFFDname";
  const ScopeRow rows[] = {
      {"lossy text maps back to the mount point", PathStyle::kPosix, {"/", bad}, lossy, bad},
      {"a valid root is kept", PathStyle::kPosix, {"/", "/media/usb"}, "/media/usb", "/media/usb"},
      {"a scope that is no root is kept", PathStyle::kPosix, {"/", bad}, "/home/u", "/home/u"},
      {"a folder really named with U+FFFD is kept", PathStyle::kPosix, {"/", lossy, bad}, lossy, lossy},
      {"a replacement character that matches no root is kept",
       PathStyle::kPosix,
       {"/", bad},
       "/mnt/\uFFFD",
       "/mnt/\uFFFD"},
      {"one root listed twice is no ambiguity", PathStyle::kPosix, {"/", bad, bad}, lossy, bad},
      {"two roots with the same lossy text are refused",
       PathStyle::kPosix,
       {"/", bad, "/mnt/bad\xFE\xFFname"},
       lossy,
       ""},
      {"Windows roots are kept", PathStyle::kWindows, {"C:\\", "D:\\"}, "D:\\", "D:\\"},
  };
  for (const ScopeRow& row : rows) {
    const Result<std::string> root = resolve_drive_scope(row.scope, row.candidates, row.style);
    if (row.root.empty()) {
      ASSERT_FALSE(root.ok()) << row.name;
      // The refusal quotes the scope text exactly as received.
      EXPECT_EQ(root.error().text, "Ambiguous drive: more than one mount point reads " + row.scope)
          << row.name;
    } else {
      ASSERT_TRUE(root.ok()) << row.name << ": " << root.error().text;
      EXPECT_EQ(*root, row.root) << row.name;
    }
  }
}

// The drive list runs on the window's thread: a mount whose server is gone
// must never be probed, or the window hangs with it.
TEST(DriveListTest, NeverProbesANetworkOrFuseMount) {
  // The predicate accepts only /dev/sdb1; the result must not hand drive_list the nfs4 or
  // fuse.sshfs mount points to probe, and "/" still appears first in the result although no line
  // names it.
  const std::vector<std::string> candidates = platform::internal::drive_roots_from_mount_table(
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "u@host:/srv /home/u/remote fuse.sshfs rw 0 0\n"
      "/dev/sdb1 /media/usb vfat rw 0 0\n",
      [](const std::string& source) { return source == "/dev/sdb1"; });
  // The promise plays the remote server: the probe blocks on it for the two remote mount points,
  // as a stat of a dead mount would.
  std::promise<void> server_back;
  const std::shared_future<void> server = server_back.get_future().share();
  const auto probe = [server](std::string_view root) {
    // A stat of a dead mount blocks until its server answers.
    if (root == "/mnt/nfs" || root == "/home/u/remote") server.wait();
    return true;
  };
  // drive_list runs on its own thread so a hang shows up as a timeout instead of a stuck suite.
  std::future<std::vector<DriveInfo>> listing =
      std::async(std::launch::async, [&] { return drive_list(candidates, probe, PathStyle::kPosix); });
  const bool finished = listing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The server is released before the assertion, because a failed ASSERT would destroy the
  // std::async future, whose destructor waits for the task and would otherwise block forever.
  server_back.set_value();
  ASSERT_TRUE(finished) << "the drive list waited on a dead mount";
  const std::vector<DriveInfo> drives = listing.get();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, "/");
  EXPECT_EQ(drives[1].letter, "/media/usb");
}

}  // namespace
}  // namespace tindral::ipc
