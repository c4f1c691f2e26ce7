/*
 * These tests run IndexEngine::scan against real folders made by TempFolder. scan returns the
 * number of files it found under a root and merges their records into one map keyed by a
 * normalized path. Rescans and respellings of a folder therefore do not grow the map, a rescan
 * replaces changed records, and a file gone from disk keeps its old record. Skipped names, root
 * links, Windows drive-letter and verbatim spellings, and concurrent scans are covered, as is
 * modified_from_file_time.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "support/temp_folder.h"
#include "tindral/index_engine.h"

namespace tindral {
namespace {

using test_support::TempFolder;

TEST(ModifiedFromFileTime, TruncatesToWholeSecondsFrom1970) {
  constexpr int64_t kEpoch = platform::kUnixEpochFileTime;
  // Ticks are divided by 10,000,000 and truncated. Any time before 1970, the int64 minimum
  // included, gives 0 rather than a negative count, unlike unix_seconds_from_file_time.
  const struct {
    const char* name;
    int64_t file_time;
    uint64_t modified;
  } rows[] = {
      {"before 1970", kEpoch - 1, 0},
      {"1970 exactly", kEpoch, 0},
      {"half a second after", kEpoch + 5'000'000, 0},
      {"one second after", kEpoch + 10'000'000, 1},
      {"just under two seconds", kEpoch + 19'999'999, 1},
      {"1601", 0, 0},
      {"top bit set", std::numeric_limits<int64_t>::min(), 0},
      {"largest", std::numeric_limits<int64_t>::max(),
       static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - kEpoch) / 10'000'000},
  };
  for (const auto& row : rows) EXPECT_EQ(modified_from_file_time(row.file_time), row.modified) << row.name;
}

TEST(IndexScan, RootsThatGiveNothingLeaveTheIndexAlone) {
  TempFolder tree;
  tree.folder("empty");
  tree.file("target/t.txt");
  tree.file(".config/c.txt");
  IndexEngine engine;
  // A missing or empty root, a folder with no files, and roots named target or .config all find
  // nothing, so the skipped names apply to the root itself as well.
  EXPECT_EQ(engine.scan(tree.path("missing")), 0u);
  EXPECT_EQ(engine.scan(""), 0u);
  EXPECT_EQ(engine.scan(tree.path("empty")), 0u);
  EXPECT_EQ(engine.scan(tree.path("target")), 0u);
  EXPECT_EQ(engine.scan(tree.path(".config")), 0u);
  EXPECT_EQ(engine.size(), 0u);
}

TEST(IndexScan, FillsTheRecordOfEachFile) {
  TempFolder tree;
  tree.file("docs/Report.PDF", 1234);
  tree.file("README", 7);
  // The write time is set 400 days back so the modified check below can tell the file's date from
  // the scan time. The 5 s margin covers the time between setting the date and reading the clock.
  const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(tree / "docs/Report.PDF", when);
  IndexEngine engine;
  EXPECT_EQ(engine.scan(tree.root_text()), 2u);
  const std::optional<IndexedFile> report = engine.find(tree.path("docs/Report.PDF"));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->path, tree.path("docs/Report.PDF"));
  EXPECT_EQ(report->name, "Report.PDF");
  // The extension is kept in lowercase and without its dot, and README, which has no dot, gets an
  // empty one.
  EXPECT_EQ(report->extension, "pdf");
  EXPECT_EQ(report->size, 1234u);
  Result<platform::FileMetadata> metadata = platform::file_metadata(tree.path("docs/Report.PDF"));
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(report->modified, modified_from_file_time(metadata->last_write_file_time));
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_NEAR(static_cast<double>(report->modified), static_cast<double>(now - 400 * 24 * 3600), 5.0);

  // The engine's compact records and build_indexed_file agree.
  const auto built = build_indexed_file(tree.path("docs/Report.PDF"));
  ASSERT_TRUE(built.has_value());
  // build_indexed_file returns the key and the record as a pair, and nothing for a path that does
  // not exist.
  EXPECT_EQ(built->first, tree.path("docs/Report.PDF"));
  EXPECT_EQ(built->second, *report);
  EXPECT_FALSE(build_indexed_file(tree.path("docs/missing.pdf")).has_value());

  const std::optional<IndexedFile> readme = engine.find(tree.path("README"));
  ASSERT_TRUE(readme.has_value());
  EXPECT_EQ(readme->extension, "");
  EXPECT_EQ(readme->size, 7u);
}

TEST(IndexScan, RootFileIsIndexedUnderTheRootText) {
  TempFolder tree;
  tree.file("only.txt", 3);
  tree.file("target");
  IndexEngine engine;
  EXPECT_EQ(engine.scan(tree.path("only.txt")), 1u);
  EXPECT_EQ(engine.all_paths(), std::vector<std::string>{tree.path("only.txt")});
  EXPECT_EQ(engine.scan(tree.path("target")), 0u) << "a root file with a skipped name";
}

TEST(IndexScan, RootLinks) {
  TempFolder tree;
  tree.file("dir/a.txt");
  tree.file("dir/b.txt");
  tree.file("f.txt");
  if (!tree.link("f.txt", "to_file", /*to_folder=*/false) ||
      !tree.link("dir", "to_dir", /*to_folder=*/true)) {
    GTEST_SKIP() << "this system does not let the test create symbolic links";
  }
  IndexEngine engine;
  // A link given as the root is followed when it points to a folder, which finds that folder's two
  // files under the link's spelling. A link to a file finds nothing.
  EXPECT_EQ(engine.scan(tree.path("to_file")), 0u);
  EXPECT_EQ(engine.scan(tree.path("to_dir")), 2u);
  EXPECT_TRUE(engine.find(tree.path("to_dir/a.txt")).has_value());
}

TEST(IndexScan, RescanGivesTheSameCountWithoutGrowing) {
  TempFolder tree;
  for (int i = 0; i < 50; ++i) tree.file("d" + std::to_string(i % 5) + "/f" + std::to_string(i));
  IndexEngine engine;
  EXPECT_EQ(engine.scan(tree.root_text()), 50u);
  EXPECT_EQ(engine.scan(tree.root_text()), 50u);
  EXPECT_EQ(engine.size(), 50u);
  // The same folder spelled with doubled and trailing separators is the same set of keys.
  const std::string respelled =
      tree.root_text() + TempFolder::separator() + TempFolder::separator() + "d1" + TempFolder::separator();
  // d1 holds 10 of the 50 files, because i % 5 spreads them evenly over five folders. The doubled
  // and trailing separators map to the same keys, so the size stays 50.
  EXPECT_EQ(engine.scan(respelled), 10u);
  EXPECT_EQ(engine.size(), 50u);
}

// A rescan replaces each found file's record: a changed size and date, a
// changed file and an unchanged one side by side, and a record whose path is
// spelled differently from its key take the new scan's values.
TEST(IndexScan, RescanReplacesTheRecordsOfChangedFiles) {
  TempFolder tree;
  tree.file("d/same.txt", 3);
  tree.file("d/grows.txt", 10);
  tree.file("d/touched.txt", 5);
  const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 900);
  std::filesystem::last_write_time(tree / "d/touched.txt", old_time);
  IndexEngine engine;
  ASSERT_EQ(engine.scan(tree.root_text()), 3u);
  const IndexedFile same_before = engine.find(tree.path("d/same.txt")).value();
  const IndexedFile touched_before = engine.find(tree.path("d/touched.txt")).value();

  tree.file("d/grows.txt", 4000);
  std::filesystem::last_write_time(tree / "d/touched.txt", old_time + std::chrono::hours(24 * 300));
  EXPECT_EQ(engine.scan(tree.root_text()), 3u);
  EXPECT_EQ(engine.size(), 3u);
  EXPECT_EQ(engine.find(tree.path("d/grows.txt"))->size, 4000u);
  const IndexedFile touched = engine.find(tree.path("d/touched.txt")).value();
  // The touched file's date moved by exactly 300 days, so its record must show that many more
  // seconds while its size stays the same. The untouched file's record must equal what it was.
  EXPECT_EQ(touched.modified, touched_before.modified + 300 * 24 * 3600);
  EXPECT_EQ(touched.size, 5u);
  EXPECT_EQ(engine.find(tree.path("d/same.txt")), same_before);

  // The same folder spelled with a doubled separator: the key stays, the
  // record holds the path as this walk spelled it.
  const std::string respelled = tree.root_text() + TempFolder::separator() + TempFolder::separator() + "d";
  tree.file("d/grows.txt", 20);
  EXPECT_EQ(engine.scan(respelled), 3u);
  EXPECT_EQ(engine.size(), 3u);
  const IndexedFile grows = engine.find(tree.path("d/grows.txt")).value();
  EXPECT_EQ(grows.size, 20u);
  EXPECT_EQ(grows.path, respelled + TempFolder::separator() + "grows.txt");
  // all_paths lists keys in path order, and grows.txt sorts before same.txt and touched.txt, so
  // element 0 shows which spelling the key kept.
  EXPECT_EQ(engine.all_paths()[0], tree.path("d/grows.txt")) << "the key keeps its first spelling";
  // Back to the first spelling.
  EXPECT_EQ(engine.scan(tree.root_text()), 3u);
  EXPECT_EQ(engine.find(tree.path("d/grows.txt"))->path, tree.path("d/grows.txt"));
}

TEST(IndexScan, DeletedFileStaysIndexed) {
  TempFolder tree;
  tree.file("keep.txt");
  tree.file("gone.txt", 10);
  IndexEngine engine;
  ASSERT_EQ(engine.scan(tree.root_text()), 2u);
  std::filesystem::remove(tree / "gone.txt");
  // The rescan counts only the file still on disk, but nothing is removed: the map keeps both
  // records and the deleted file's old size.
  EXPECT_EQ(engine.scan(tree.root_text()), 1u);
  EXPECT_EQ(engine.size(), 2u);
  const std::optional<IndexedFile> gone = engine.find(tree.path("gone.txt"));
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->size, 10u);
}

TEST(IndexScan, DriveLetterCaseGivesTheSameKeys) {
  if (platform::kNativePathStyle != platform::PathStyle::kWindows) {
    GTEST_SKIP() << "drive letters exist only on Windows; the key rule itself is tested in path_key_test";
  }
  TempFolder tree;
  tree.file("Data/a.txt");
  tree.file("Data/b.txt");
  std::string upper = tree.path("Data");
  std::string lower = upper;
  ASSERT_EQ(upper[1], ':');
  upper[0] = static_cast<char>(std::toupper(upper[0]));
  lower[0] = static_cast<char>(std::tolower(lower[0]));
  IndexEngine engine;
  EXPECT_EQ(engine.scan(upper), 2u);
  // The drive letter's case is folded into the key, so both spellings land on the same two keys.
  EXPECT_EQ(engine.scan(lower), 2u);
  EXPECT_EQ(engine.size(), 2u);
  // Windows finds the folder in any case, but the key keeps the case it was given.
  std::string other_case = upper.substr(0, upper.size() - 4) + "data";
  EXPECT_EQ(engine.scan(other_case), 2u);
  EXPECT_EQ(engine.size(), 4u);
}

TEST(IndexScan, VerbatimSpellingsOfOneFolderGiveTheSameKeys) {
  if (platform::kNativePathStyle != platform::PathStyle::kWindows) {
    GTEST_SKIP() << "verbatim paths exist only on Windows; the key rule itself is tested in path_key_test";
  }
  TempFolder tree;
  tree.file("audit/a.txt");
  tree.file("audit/sub/b.txt");
  tree.file("audit/sub/c.txt");
  // The verbatim prefix is four characters, so the drive letter sits at index 4 and its colon at
  // index 5.
  std::string upper = "\\\\?\\" + tree.path("audit");
  ASSERT_EQ(upper[5], ':');
  upper[4] = static_cast<char>(std::toupper(upper[4]));
  std::string lower = upper;
  lower[4] = static_cast<char>(std::tolower(lower[4]));
  IndexEngine engine;
  ASSERT_EQ(engine.scan(upper), 3u);
  EXPECT_EQ(engine.scan(lower), 3u);
  EXPECT_EQ(engine.scan(upper + "\\"), 3u);
  EXPECT_EQ(engine.size(), 3u);
  // Lookup normalizes the way scan does, so the other drive-letter case and a doubled separator
  // still find the record.
  EXPECT_TRUE(engine.find(lower + "\\sub\\\\b.txt").has_value());
}

TEST(IndexScan, OverlappingScansFromSeveralThreads) {
  TempFolder tree;
  for (int i = 0; i < 400; ++i) tree.file("d" + std::to_string(i % 8) + "/f" + std::to_string(i));
  IndexEngine engine;
  constexpr int kThreads = 8;
  std::vector<uint64_t> counts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // i % 8 spreads the 400 files over eight folders. Even threads scan all 400, and odd threads
    // scan one folder of 50 each, so the map must end with exactly 400 records however the scans
    // interleave.
    threads.emplace_back([&, t] {
      // Half scan the whole tree, half one folder of it.
      counts[t] =
          t % 2 == 0 ? engine.scan(tree.root_text()) : engine.scan(tree.path("d" + std::to_string(t)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counts[t], t % 2 == 0 ? 400u : 50u) << t;
  EXPECT_EQ(engine.size(), 400u);
}

}  // namespace
}  // namespace tindral
