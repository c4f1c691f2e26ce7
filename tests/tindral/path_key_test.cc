/*
 * Tests that path keys treat two paths as one key exactly when path order calls them equal, that
 * equal keys hash alike under one seed, and that a file map built on those keys merges such paths.
 * Each equality row is checked in both argument orders, so an equality that holds one way only
 * still fails. Hashes are compared only for pairs that must be equal. The map tests insert records
 * through make_indexed_file and look them up by other spellings of the same path, checking which
 * spelling stays as the key and which ends up in the record.
 */
#include "tindral/path_key.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tindral/file_map.h"
#include "tindral/indexed_file.h"
#include "tindral/path_order.h"

namespace tindral {
namespace {

using platform::PathStyle;

// Any fixed seed serves here: each comparison passes this same seed to both hashes, and
// HashDependsOnTheSeed changes one of its two words.
constexpr HashSeed kSeed{0x0123456789abcdefull, 0xfedcba9876543210ull};

// One row of the equality table; equal says whether a and b must be one key under style.
struct KeyRow {
  const char* name;
  PathStyle style;
  std::string a;
  std::string b;
  bool equal;
};

TEST(PathKey, EqualityAndHashAgree) {
  const KeyRow rows[] = {
      {"drive letter case", PathStyle::kWindows, "C:\\Data\\a.txt", "c:\\Data\\a.txt", true},
      {"name case counts", PathStyle::kWindows, "C:\\Data\\a.txt", "C:\\data\\a.txt", false},
      {"both separators", PathStyle::kWindows, "C:/Data/a.txt", "C:\\Data\\a.txt", true},
      {"repeated and trailing separators", PathStyle::kWindows, "C:\\Data\\\\a.txt\\", "C:\\Data\\a.txt",
       true},
      {"inner dots", PathStyle::kWindows, "C:\\.\\Data\\.\\a.txt", "C:\\Data\\a.txt", true},
      {"leading dot counts", PathStyle::kWindows, ".\\a.txt", "a.txt", false},
      {"root counts", PathStyle::kWindows, "C:a.txt", "C:\\a.txt", false},
      {"dot dot counts", PathStyle::kWindows, "a\\..\\b", "b", false},
      {"unc is not a rooted path", PathStyle::kWindows, "\\\\server\\share\\a", "\\server\\share\\a", false},
      {"unc separators", PathStyle::kWindows, "\\\\server\\share\\a", "//server/share/a", true},
      {"unc server case counts", PathStyle::kWindows, "\\\\server\\share\\a", "\\\\SERVER\\share\\a", false},
      {"posix repeated and trailing", PathStyle::kPosix, "/home/a.txt", "/home//a.txt/", true},
      {"posix inner dot", PathStyle::kPosix, "/home/./a.txt", "/home/a.txt", true},
      {"posix case counts", PathStyle::kPosix, "/Home/a.txt", "/home/a.txt", false},
      {"posix backslash is a name byte", PathStyle::kPosix, "/home\\a.txt", "/home/a.txt", false},
      {"posix leading dot counts", PathStyle::kPosix, "./a", "a", false},
      {"posix root counts", PathStyle::kPosix, "/a", "a", false},
      {"posix has no drive letters", PathStyle::kPosix, "C:/a", "c:/a", false},
      {"verbatim drive letter case", PathStyle::kWindows, "\\\\?\\C:\\x", "\\\\?\\c:\\x", true},
      {"verbatim repeated separators", PathStyle::kWindows, "\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\b", true},
      {"verbatim trailing separator", PathStyle::kWindows, "\\\\?\\C:\\a\\", "\\\\?\\C:\\a", true},
      {"verbatim name case counts", PathStyle::kWindows, "\\\\?\\C:\\A", "\\\\?\\C:\\a", false},
      {"verbatim keeps a dot", PathStyle::kWindows, "\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\b", false},
      {"verbatim slash is a name byte", PathStyle::kWindows, "\\\\?\\C:\\a/b", "\\\\?\\C:\\a\\b", false},
      {"verbatim root counts", PathStyle::kWindows, "\\\\?\\C:", "\\\\?\\C:\\", false},
      {"verbatim drive is not a plain drive", PathStyle::kWindows, "\\\\?\\C:\\a", "C:\\a", false},
      {"verbatim unc repeated separators", PathStyle::kWindows, "\\\\?\\UNC\\s\\h\\\\a",
       "\\\\?\\UNC\\s\\h\\a", true},
      {"verbatim unc server case counts", PathStyle::kWindows, "\\\\?\\UNC\\s\\h\\a", "\\\\?\\UNC\\S\\h\\a",
       false},
      {"verbatim name repeated separators", PathStyle::kWindows, "\\\\?\\vol\\\\a\\", "\\\\?\\vol\\a", true},
  };
  for (const KeyRow& row : rows) {
    EXPECT_EQ(path_keys_equal(row.a, row.b, row.style), row.equal) << row.name;
    EXPECT_EQ(path_keys_equal(row.b, row.a, row.style), row.equal) << row.name;
    // Unequal paths are allowed to share a hash, so a hash check on them could fail by chance;
    // only equal pairs are held to matching hashes.
    if (row.equal) {
      EXPECT_EQ(hash_path_key(row.a, row.style, kSeed), hash_path_key(row.b, row.style, kSeed)) << row.name;
    }
  }
}

// Path order decides when two paths are one entry, so the keys must agree
// with it on every pair of a pool of paths of every prefix form.
TEST(PathKey, EqualExactlyWhenPathOrderSaysEqual) {
  // The pool holds several spellings of each prefix form, among them drive, bare drive, relative,
  // rooted, UNC, device, verbatim drive, verbatim UNC and verbatim name, plus the empty path, so
  // that the double loop below meets each spelling with every other.
  const std::vector<std::string> windows = {
      "C:\\a\\b",
      "c:\\a\\b",
      "C:/a//b/",
      "C:\\a\\.\\b",
      "C:a\\b",
      "C:\\A\\b",
      ".\\a",
      "a",
      "..\\a",
      "\\a",
      "\\.\\a",
      "\\\\s\\h\\a",
      "//s/h/a",
      "\\\\S\\h\\a",
      "\\\\s\\h",
      "\\\\s\\h\\",
      "\\\\.\\COM1",
      "\\\\.\\COM1\\",
      "\\\\?\\C:\\a\\b",
      "\\\\?\\c:\\a\\b",
      "\\\\?\\C:\\a\\\\b\\",
      "\\\\?\\C:\\a\\.\\b",
      "\\\\?\\C:\\a/b",
      "\\\\?\\C:",
      "\\\\?\\C:\\",
      "\\\\?\\C:a",
      "\\\\?\\UNC\\s\\h\\a",
      "\\\\?\\UNC\\s\\h\\\\a",
      "\\\\?\\UNC\\S\\h\\a",
      "\\\\?\\vol\\a",
      "\\\\?\\vol\\\\a\\",
      "\\\\?\\VOL\\a",
      "",
  };
  // With no drives or UNC names, POSIX needs fewer paths; "//a/b" and "." check that a doubled
  // leading separator and a lone dot fold exactly as path order folds them.
  const std::vector<std::string> posix = {"/a/b", "/a//b/", "/a/./b", "a/b", "./a/b",
                                          "/A/b", "//a/b",  "",       "."};
  for (const auto& [style, pool] :
       {std::pair{PathStyle::kWindows, windows}, std::pair{PathStyle::kPosix, posix}}) {
    for (const std::string& a : pool) {
      for (const std::string& b : pool) {
        // compare_paths is the reference. Whatever it calls equal the keys must call equal, and
        // the reverse, over every ordered pair, including each path paired with itself.
        const bool equal_in_order = compare_paths(a, b, style) == 0;
        EXPECT_EQ(path_keys_equal(a, b, style), equal_in_order) << "\"" << a << "\" and \"" << b << "\"";
        if (equal_in_order) {
          EXPECT_EQ(hash_path_key(a, style, kSeed), hash_path_key(b, style, kSeed)) << a << " and " << b;
        }
      }
    }
  }
}

TEST(PathKey, HashDependsOnTheSeed) {
  // Changing only k0, by one, must change the hash of the same path, so every word of the seed
  // must feed the hash.
  const HashSeed other{kSeed.k0 + 1, kSeed.k1};
  EXPECT_NE(hash_path_key("/a/b.txt", PathStyle::kPosix, kSeed),
            hash_path_key("/a/b.txt", PathStyle::kPosix, other));
}

// Builds a record from a path and a size; every record in these tests passes 0 as the third
// argument.
IndexedFile record(std::string path, uint64_t size, PathStyle style) {
  return make_indexed_file(path, size, 0, style);
}

TEST(FileMap, EqualKeyKeepsItsKeyAndTakesTheNewRecord) {
  FileMap map(kSeed, PathStyle::kWindows);
  map.insert_or_assign(record("C:\\x\\a.txt", 1, PathStyle::kWindows));
  map.insert_or_assign(record("c:\\x\\a.txt", 2, PathStyle::kWindows));
  // The second path is the same key under Windows rules, so it replaces the record but not the
  // stored key: the size stays 1 and key(0) keeps the first spelling.
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.key(0), "C:\\x\\a.txt");
  const std::optional<IndexedFile> found = map.find("C:/x/a.txt");
  ASSERT_TRUE(found.has_value());
  // The lookup used a third spelling, yet the record found is the latest one inserted and still
  // holds the path it was made with.
  EXPECT_EQ(found->path, "c:\\x\\a.txt");
  EXPECT_EQ(found->name, "a.txt");
  EXPECT_EQ(found->size, 2u);

  // Three rounds check that each assign puts the newest spelling into the record and never touches
  // the key set by the first insert.
  for (int i = 0; i < 3; ++i) {
    map.insert_or_assign(record("C:\\x\\a.txt", 4, PathStyle::kWindows));
    EXPECT_EQ(map.find("c:\\x\\a.txt")->path, "C:\\x\\a.txt");
    map.insert_or_assign(record("c:/x//a.txt", 5, PathStyle::kWindows));
    EXPECT_EQ(map.find("C:\\x\\a.txt")->path, "c:/x//a.txt");
    map.insert_or_assign(record("c:\\x\\a.txt", 6, PathStyle::kWindows));
    EXPECT_EQ(map.find("C:\\x\\a.txt")->path, "c:\\x\\a.txt");
  }
  EXPECT_EQ(map.key(0), "C:\\x\\a.txt");

  // On Windows only the drive letter folds case, so a folder named X differs from x and makes a
  // second entry.
  map.insert_or_assign(record("C:\\X\\a.txt", 3, PathStyle::kWindows));
  EXPECT_EQ(map.size(), 2u) << "a folder name in another case is another key";
}

TEST(FileMap, FindsEveryKeyAfterGrowing) {
  FileMap map(kSeed, PathStyle::kPosix);
  // After 5000 distinct inserts, every seventh path is assigned again through a spelling with a
  // doubled and a trailing separator. For i = 7, "/r/f7" goes in with size 7 and then "/r//f7/"
  // with size 8; looking up "/r/f7" must give size 8, while key(7) stays "/r/f7".
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i)
    map.insert_or_assign(record("/r/f" + std::to_string(i), i, PathStyle::kPosix));
  for (int i = 0; i < kCount; i += 7) {
    map.insert_or_assign(record("/r//f" + std::to_string(i) + "/", i + 1, PathStyle::kPosix));
  }
  ASSERT_EQ(map.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::optional<IndexedFile> found = map.find("/r/f" + std::to_string(i));
    ASSERT_TRUE(found.has_value()) << i;
    EXPECT_EQ(found->size, static_cast<uint64_t>(i % 7 == 0 ? i + 1 : i)) << i;
    EXPECT_EQ(map.key(i), "/r/f" + std::to_string(i)) << "entries stay in first-insertion order";
  }
  // f5000 was never inserted, so this lookup must come back empty.
  EXPECT_FALSE(map.find("/r/f" + std::to_string(kCount)).has_value());
}

}  // namespace
}  // namespace tindral
