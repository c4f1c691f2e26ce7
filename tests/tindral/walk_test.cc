/*
 * Checks the folder walk. append_child_path and is_skipped_entry are checked as pure string
 * functions under both path styles, then collect_files and walk_tree are checked on real
 * TempFolder trees. collect_files returns file paths in walk order; walk_tree, run on a
 * ParallelPool, returns a WalkTree of folders and files with metadata, which
 * for_each_in_walk_order replays in that same order. reference_walk is a recursive one-thread
 * oracle that the order must equal, and make_wide_tree builds a tree wide enough for the walk to
 * list folders on several threads.
 */
#include "tindral/walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/temp_folder.h"
#include "tindral/parallel_pool.h"

namespace tindral {
namespace {

using platform::PathStyle;
using test_support::TempFolder;

// A separator is added only when the folder does not already end in one for its style. POSIX knows
// only '/', while Windows takes '\' or '/'. A bare drive such as "D:" gets none, giving the
// drive-relative "D:b".
TEST(AppendChildPath, AddsASeparatorOnlyWhenNeeded) {
  const struct {
    const char* name;
    PathStyle style;
    std::string folder;
    std::string expected;
  } rows[] = {
      {"posix folder", PathStyle::kPosix, "/a", "/a/b"},
      {"posix root", PathStyle::kPosix, "/", "/b"},
      {"posix trailing separator", PathStyle::kPosix, "/a/", "/a/b"},
      {"posix backslash is no separator", PathStyle::kPosix, "/a\\", "/a\\/b"},
      {"windows drive root", PathStyle::kWindows, "C:\\", "C:\\b"},
      {"windows bare drive", PathStyle::kWindows, "D:", "D:b"},
      {"windows trailing slash", PathStyle::kWindows, "C:/x/", "C:/x/b"},
      {"windows folder", PathStyle::kWindows, "C:\\x", "C:\\x\\b"},
      {"windows unc share", PathStyle::kWindows, "\\\\server\\share", "\\\\server\\share\\b"},
  };
  for (const auto& row : rows) {
    std::string folder = row.folder;
    append_child_path(folder, "b", row.style);
    EXPECT_EQ(folder, row.expected) << row.name;
  }
}

// The decision rests on the last name in the path, with a trailing separator ignored: dot names,
// exactly "target" and "node_modules", and the two Windows system folders. Roots such as "/",
// "D:\" and "D:" have no name and are kept; "." and ".." count as dot names; an empty path is
// kept.
TEST(IsSkippedEntry, TestsTheNameOrTheWholePath) {
  const struct {
    const char* name;
    PathStyle style;
    std::string path;
    bool skipped;
  } rows[] = {
      {"dot folder", PathStyle::kPosix, "/x/.git", true},
      {"dot file", PathStyle::kPosix, "/x/.env", true},
      {"target", PathStyle::kPosix, "/x/target", true},
      {"target with a separator after it", PathStyle::kPosix, "/x/target/", true},
      {"Target", PathStyle::kPosix, "/x/Target", false},
      {"target.txt", PathStyle::kPosix, "/x/target.txt", false},
      {"node_modules", PathStyle::kPosix, "/x/node_modules", true},
      {"Node_modules", PathStyle::kPosix, "/x/Node_modules", false},
      {"recycle bin", PathStyle::kWindows, "D:\\$Recycle.Bin", true},
      {"system volume information", PathStyle::kWindows, "D:\\System Volume Information", true},
      {"drive root", PathStyle::kWindows, "D:\\", false},
      {"bare drive", PathStyle::kWindows, "D:", false},
      {"posix root", PathStyle::kPosix, "/", false},
      {"dot root", PathStyle::kPosix, ".", true},
      {"dot dot root", PathStyle::kWindows, "..", true},
      {"empty", PathStyle::kPosix, "", false},
  };
  for (const auto& row : rows) EXPECT_EQ(is_skipped_entry(row.path, row.style), row.skipped) << row.name;
}

// The walk's file paths in the order it gives them.
std::vector<std::string> walk(const std::string& root) { return collect_files(root).to_vector(); }

// Takes its argument by value, so callers' vectors stay as they were.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Only regular files come back, and a skipped name removes its whole subtree. Matching is
// case-sensitive, so Target and Node_modules are walked, and a plain file named target
// (docs/target) is skipped too. The empty folder contributes nothing.
TEST(CollectFiles, KeepsRegularFilesAndPrunesSkippedNames) {
  TempFolder tree;
  // The other-case names sit in folders of their own: a Windows file system
  // would take Target and target for one folder.
  for (const char* file :
       {"a.txt", "cased/Target/t.txt", "cased/Node_modules/n.txt", "docs/target", ".env", ".git/config",
        "exact/target/debug/x.o", "exact/node_modules/m/index.js", "$Recycle.Bin/old.txt",
        "System Volume Information/v.dat", "docs/.hidden/h.txt", "docs/b.md"}) {
    tree.file(file);
  }
  tree.folder("empty");
  EXPECT_EQ(sorted(walk(tree.root_text())),
            sorted({tree.path("a.txt"), tree.path("cased/Target/t.txt"),
                    tree.path("cased/Node_modules/n.txt"), tree.path("docs/b.md")}));
}

// A file seven folders below the root is found; one eight folders below is not.
TEST(CollectFiles, VisitsDepthEightButNotNine) {
  TempFolder tree;
  tree.file("1/2/3/4/5/6/7/at_depth_8.txt");
  tree.file("1/2/3/4/5/6/7/8/at_depth_9.txt");
  EXPECT_EQ(walk(tree.root_text()), std::vector<std::string>{tree.path("1/2/3/4/5/6/7/at_depth_8.txt")});
}

// sub/ holds three files, counting sub/deep/d1; if they are adjacent, their first and last
// positions differ by 2.
TEST(CollectFiles, GivesAFolderContentsBeforeItsLaterSiblings) {
  TempFolder tree;
  for (const char* file : {"a1", "a2", "sub/s1", "sub/s2", "sub/deep/d1", "b1", "b2"}) tree.file(file);
  const std::vector<std::string> paths = walk(tree.root_text());
  ASSERT_EQ(paths.size(), 7u);
  std::vector<size_t> in_sub;
  for (size_t i = 0; i < paths.size(); ++i) {
    // A match at position 0 means the path starts with the sub folder's path.
    if (paths[i].find(tree.path("sub")) == 0) in_sub.push_back(i);
  }
  ASSERT_EQ(in_sub.size(), 3u);
  EXPECT_EQ(in_sub.back() - in_sub.front(), 2u) << "the files of sub/ are not together";
}

// Links below the root are neither yielded nor followed, so f.txt appears only once, under real.
TEST(CollectFiles, NeverEntersOrYieldsLinksBelowTheRoot) {
  TempFolder tree;
  tree.file("real/f.txt");
  if (!tree.link("real/f.txt", "file_link", /*to_folder=*/false) ||
      !tree.link("real", "folder_link", /*to_folder=*/true)) {
    GTEST_SKIP() << "this system does not let the test create symbolic links";
  }
  EXPECT_EQ(walk(tree.root_text()), std::vector<std::string>{tree.path("real/f.txt")});
}

// A root can be a single file, which is then yielded itself. A root whose own name is skipped, a
// missing root, "." and ".." yield nothing, and a trailing separator on the root is not doubled in
// child paths.
TEST(CollectFiles, RootForms) {
  TempFolder tree;
  tree.file("dir/f.txt");
  tree.file("plain.txt");
  tree.file("target/t.txt");
  tree.file(".hidden/h.txt");
  EXPECT_EQ(walk(tree.path("plain.txt")), std::vector<std::string>{tree.path("plain.txt")}) << "root file";
  EXPECT_EQ(walk(tree.path("target")), std::vector<std::string>{}) << "skipped root folder";
  EXPECT_EQ(walk(tree.path(".hidden")), std::vector<std::string>{}) << "dot root folder";
  EXPECT_EQ(walk(tree.path("missing")), std::vector<std::string>{}) << "missing root";
  EXPECT_EQ(walk("."), std::vector<std::string>{}) << "root .";
  EXPECT_EQ(walk(".."), std::vector<std::string>{}) << "root ..";
  EXPECT_EQ(walk(tree.path("dir") + TempFolder::separator()),
            std::vector<std::string>{tree.path("dir/f.txt")})
      << "root with a trailing separator";
}

// A root that is a link behaves differently: a link to a file yields nothing, while a link to a
// folder is entered with paths spelled through the link, even when its dot name would otherwise
// skip it.
TEST(CollectFiles, RootLinks) {
  TempFolder tree;
  tree.file("dir/f.txt");
  tree.file("plain.txt");
  if (!tree.link("plain.txt", "link_to_file", /*to_folder=*/false) ||
      !tree.link("dir", "link_to_dir", /*to_folder=*/true) ||
      !tree.link("dir", ".hidden_link", /*to_folder=*/true)) {
    GTEST_SKIP() << "this system does not let the test create symbolic links";
  }
  EXPECT_EQ(walk(tree.path("link_to_file")), std::vector<std::string>{}) << "root link to a file";
  EXPECT_EQ(walk(tree.path("link_to_dir")), std::vector<std::string>{tree.path("link_to_dir/f.txt")})
      << "root link to a folder";
  EXPECT_EQ(walk(tree.path(".hidden_link")), std::vector<std::string>{tree.path(".hidden_link/f.txt")})
      << "a skipped root link to a folder is still entered";
}

// The walk as one depth-first pass on one thread: the oracle for the walk's
// order, which lists folders side by side and joins them afterwards.
void reference_walk(std::string& folder, int depth, std::vector<std::string>& out) {
  // The same depth limit as the walk, with the root at depth 0.
  if (depth >= kMaxWalkDepth) return;
  // One string serves as the buffer; its length is recorded so each child name can be cut off
  // again.
  const size_t length = folder.size();
  (void)platform::list_directory(folder, [&](const platform::DirEntry& entry) {
    // Skipped names and links are dropped before any test of type, so pruned folders are never
    // entered.
    if (is_skipped_name(entry.name) || entry.type.is_link()) return;
    append_child_path(folder, entry.name, platform::kNativePathStyle);
    if (entry.type.is_directory()) {
      reference_walk(folder, depth + 1, out);
    } else {
      out.push_back(folder);
    }
    // Restores the parent path; without it the next entry's name would be appended after this
    // one's.
    folder.resize(length);
  });
}

// Many folders on every level, files before, between and after them, some
// folders empty, pruned or too deep: enough for the levels to be listed on
// several threads.
void make_wide_tree(const TempFolder& tree) {
  // 12 top folders with 5 middle folders each. Even-numbered middle folders get a file too deep to
  // reach, m3 gets a pruned node_modules, and m4 gets an empty folder. The d files, six folders
  // down, are still reachable.
  for (int a = 0; a < 12; ++a) {
    const std::string top = "t" + std::to_string(a);
    tree.file(top + "/first.txt");
    for (int b = 0; b < 5; ++b) {
      const std::string mid = top + "/m" + std::to_string(b);
      tree.file(mid + "/f" + std::to_string(b));
      if (b % 2 == 0) tree.file(mid + "/deep/1/2/3/4/5/6/7/8/too_deep.txt");
      if (b == 3) tree.file(mid + "/node_modules/skipped.js");
      if (b == 4) tree.folder(mid + "/empty");
      tree.file(mid + "/deep/1/2/3/d" + std::to_string(a));
      tree.file(mid + "/last.md");
    }
    tree.file(top + "/zz.txt");
  }
  tree.file("root_file.txt");
}

// The tree's files in its walk order, as full paths.
std::vector<std::string> paths_in_walk_order(const WalkTree& tree) {
  // file_path writes into one reused string, which is copied into the list each time.
  std::vector<std::string> paths;
  std::string path;
  tree.for_each_in_walk_order([&](size_t folder, size_t file) {
    tree.file_path(folder, file, path);
    paths.push_back(path);
  });
  return paths;
}

// Both the default collect_files and walk_tree on a single thread must match the oracle exactly.
TEST(CollectFiles, OrderMatchesAOneThreadDepthFirstWalk) {
  TempFolder tree;
  make_wide_tree(tree);
  std::string root = tree.root_text();
  std::vector<std::string> expected;
  reference_walk(root, 0, expected);
  // Each top folder holds first.txt, zz.txt and 3 files in each of 5 middle folders, which is 17
  // files; 12 × 17 + root_file.txt = 205.
  ASSERT_GT(expected.size(), 200u);
  EXPECT_EQ(walk(tree.root_text()), expected);
  ParallelPool one_thread(1);
  EXPECT_EQ(paths_in_walk_order(walk_tree(tree.root_text(), one_thread)), expected) << "one thread";
}

TEST(WalkTree, GivesWhatFileMetadataReportsForEachPath) {
  TempFolder tree;
  make_wide_tree(tree);
  tree.file("t1/m2/sized.bin", 1234);
  ParallelPool pool(4);
  const WalkTree walked = walk_tree(tree.root_text(), pool);
  const std::vector<std::string> paths = paths_in_walk_order(walked);
  // The pool's walk gives the same order as collect_files.
  EXPECT_EQ(paths, walk(tree.root_text()));
  // The total file count equals the number of paths replayed.
  EXPECT_EQ(walked.file_count(), paths.size());
  bool saw_sized = false;
  std::string path;
  // Files are addressed by folder index, then by file index within that folder.
  for (size_t folder = 0; folder < walked.folder_count(); ++folder) {
    for (size_t file = 0; file < walked.file_count(folder); ++file) {
      walked.file_path(folder, file, path);
      const platform::FileMetadata& metadata = walked.metadata(folder, file);
      const Result<platform::FileMetadata> expected = platform::file_metadata(path);
      ASSERT_TRUE(expected.ok()) << path;
      EXPECT_EQ(metadata.size, expected->size) << path;
      EXPECT_EQ(metadata.last_write_file_time, expected->last_write_file_time) << path;
      EXPECT_FALSE(metadata.is_directory) << path;
      // sized.bin is the only file of 1234 bytes; the others hold none.
      saw_sized = saw_sized || metadata.size == 1234;
    }
  }
  EXPECT_TRUE(saw_sized);
  // A file root gives one folder, index 0, holding that one file.
  const WalkTree root_file = walk_tree(tree.path("root_file.txt"), pool);
  EXPECT_EQ(paths_in_walk_order(root_file), std::vector<std::string>{tree.path("root_file.txt")});
  ASSERT_EQ(root_file.file_count(), 1u) << "a root file";
  EXPECT_EQ(root_file.metadata(0, 0).size, platform::file_metadata(tree.path("root_file.txt"))->size);
}

}  // namespace
}  // namespace tindral
