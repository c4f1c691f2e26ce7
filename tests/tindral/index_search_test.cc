/*
 * These tests check IndexEngine::search and all_paths, both on records put straight into the map
 * and on real scans. search scores each lowercased name by the weights of the query words it
 * contains and returns the paths highest score first, with ties in map order. all_paths returns
 * every key in path order. Reference versions of the path order and of the scores check the
 * engine's sorting and its block-wise score_names. A final case checks that a new reader waits
 * behind a writer that is waiting for the lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "tindral/index_engine.h"
#include "tindral/name_match.h"
#include "tindral/path_order.h"
#include "tindral/unicode.h"

namespace tindral {
namespace {

using test_support::TempFolder;
using Paths = std::vector<std::string>;

// Puts records straight into the map, in the given order, without a disk.
void add(IndexEngine& engine, const Paths& paths) {
  // Size and time are 0, since these checks look only at names and paths.
  engine.index->with_write_locked([&](FileMap& map) {
    for (const std::string& path : paths)
      map.insert_or_assign(make_indexed_file(path, 0, 0, platform::kNativePathStyle));
  });
}

// The map's own order, which ties keep.
Paths map_order(const IndexEngine& engine) {
  return engine.index->with_read_locked([](const FileMap& map) {
    Paths keys;
    for (size_t i = 0; i < map.size(); ++i) keys.emplace_back(map.key(i));
    return keys;
  });
}

// The plain definition of path order, to compare the engine's sort with.
Paths sorted_by_path_order(Paths paths) {
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return compare_paths(a, b, platform::kNativePathStyle) < 0;
  });
  return paths;
}

struct SearchRow {
  const char* name;
  Paths files;
  std::string query;
  Paths expected;  // in order
};

TEST(IndexSearch, ScoresByWordsContainedAndOrdersHighestFirst) {
  // The score sums the weight of each query word found in the lowercased file name, and a repeated
  // word weighs once per repeat: for log log txt, app.log.txt scores 3, server.log 2 and notes.txt
  // 1. A word counts once however often it occurs, so banana scores 1 for a while a_zz scores 2.
  // Folder names are not searched, no normalization or full case folding is done, and a name that
  // is not valid UTF-8 never matches.
  const SearchRow rows[] = {
      {"case is ignored on both sides",
       {"/r/annual_REPORT.pdf", "/r/report.txt", "/r/other.txt"},
       "Report",
       {"/r/annual_REPORT.pdf", "/r/report.txt"}},
      {"white space around the query",
       {"/r/annual_REPORT.pdf", "/r/report.txt"},
       "  \treport \t ",
       {"/r/annual_REPORT.pdf", "/r/report.txt"}},
      {"only white space", {"/r/a.txt"}, " \t\n", {}},
      {"repeated words count each time",
       {"/r/notes.txt", "/r/server.log", "/r/app.log.txt"},
       "log log txt",
       {"/r/app.log.txt", "/r/server.log", "/r/notes.txt"}},
      {"a word counts once per name",
       {"/r/banana.txt", "/r/a_zz.txt"},
       "a zz",
       {"/r/a_zz.txt", "/r/banana.txt"}},
      {"no-break and ideographic spaces split",
       {"/r/alpha.txt", "/r/beta.txt", "/r/gamma.txt"},
       "alpha\u00A0beta\u3000gamma",
       {"/r/alpha.txt", "/r/beta.txt", "/r/gamma.txt"}},
      {"extension matches with and without its dot", {"/r/a.pdf"}, "pdf .pdf", {"/r/a.pdf"}},
      {"folder names are not searched", {"/r/reports/a.txt"}, "reports", {}},
      {"precomposed does not find decomposed", {"/r/cafe\u0301.txt"}, "caf\u00E9", {}},
      {"decomposed does not find precomposed", {"/r/caf\u00E9.txt"}, "cafe\u0301", {}},
      {"no case folding of sharp s", {"/r/stra\u00DFe.txt"}, "ss", {}},
      {"dotted capital I lower-cases to i and a dot",
       {"/r/\u0130stanbul.txt", "/r/abc.txt"},
       "i",
       {"/r/\u0130stanbul.txt"}},
      {"final sigma in the query",
       {"/r/\u039F\u0394\u039F\u03A3.txt", "/r/\u039F\u0394\u039F\u03A3"},
       "\u039F\u0394\u039F\u03A3",
       {"/r/\u039F\u0394\u039F\u03A3"}},
      {"non-ASCII name among ASCII ones",
       {"/r/aaaaaaaaaaaaaaaaaaaa.txt", "/r/reportreportreport_\u00C4rger.txt", "/r/x_\u00E4rger"},
       "REPORT_\u00C4RGER",
       {"/r/reportreportreport_\u00C4rger.txt"}},
      {"a name that is not valid Unicode is never found",
       {"/r/\xFF\xFEx.txt", "/r/x.txt"},
       "x",
       {"/r/x.txt"}},
  };
  for (const SearchRow& row : rows) {
    IndexEngine engine;
    add(engine, row.files);
    EXPECT_EQ(engine.search(row.query), row.expected) << row.name;
  }
}

TEST(IndexSearch, EmptyIndexGivesNothing) {
  IndexEngine engine;
  EXPECT_EQ(engine.search("anything"), Paths{});
  EXPECT_EQ(engine.all_paths(), Paths{});
}

TEST(IndexSearch, EqualScoresKeepTheMapOrder) {
  IndexEngine engine;
  Paths files;
  // Every third name ends in _a_b and scores 2 for a b, and the rest score 1 for a alone. The
  // expected list is therefore the _a_b names in map order, followed by the others in map order.
  for (int i = 0; i < 300; ++i) files.push_back("/r/" + std::to_string(i) + (i % 3 == 0 ? "_a_b" : "_a"));
  add(engine, files);
  Paths expected;
  for (const std::string& key : map_order(engine)) {
    if (key.ends_with("_a_b")) expected.push_back(key);
  }
  for (const std::string& key : map_order(engine)) {
    if (!key.ends_with("_a_b")) expected.push_back(key);
  }
  EXPECT_EQ(engine.search("a b"), expected);
}

TEST(IndexSearch, AllPathsInPathOrderAndInvalidNamesIncluded) {
  IndexEngine engine;
  add(engine, {"/r/a.txt", "/r/a b.txt", "/r/B.txt", "/r/a/z.txt", "/r/\xFF.bin"});
  // This order puts the separator before every other character, so a/z.txt comes before a b.txt,
  // which comes before a.txt. The name holding byte 0xFF sorts after the ASCII ones, and names
  // that are not valid UTF-8 are still listed.
  EXPECT_EQ(engine.all_paths(), (Paths{"/r/B.txt", "/r/a/z.txt", "/r/a b.txt", "/r/a.txt", "/r/\xFF.bin"}));
}

TEST(IndexSearch, AllPathsAgreesWithPathOrderOnEveryForm) {
  const bool windows = platform::kNativePathStyle == platform::PathStyle::kWindows;
  const std::string root = windows ? "C:\\" : "/";
  const std::string sep = windows ? "\\" : "/";
  const char* parts[] = {
      "a", "B", "a b", "a.txt", ".", "..", "", "\xC3\xA9", "\xEF\xBC\x81", "\xF0\x9F\x98\x80", "z"};
  Paths files;
  // A fixed-seed linear congruential generator, using the high bits of each step, makes the same
  // 3000 paths on every run. Some are relative, some on Windows start with a lowercase drive or a
  // server share, and the parts include doubled separators, dots, empty and non-ASCII parts.
  uint32_t state = 99;
  for (int i = 0; i < 3000; ++i) {
    const uint32_t kind = (state = state * 1103515245 + 12345) >> 16;
    std::string path = kind % 7 == 0 ? "" : root;  // relative paths too
    if (windows && kind % 11 == 0) path = "d:" + sep;
    if (windows && kind % 13 == 0) path = "\\\\server\\share\\";
    const int length = 1 + static_cast<int>(((state = state * 1103515245 + 12345) >> 16) % 4);
    for (int p = 0; p < length; ++p) {
      if (p > 0) path += (((state = state * 1103515245 + 12345) >> 16) % 9 == 0) ? sep + sep : sep;
      path += parts[((state = state * 1103515245 + 12345) >> 16) % 11];
    }
    files.push_back(path);
  }
  IndexEngine engine;
  add(engine, files);
  EXPECT_EQ(engine.all_paths(), sorted_by_path_order(map_order(engine)));
}

// A large index is sorted in pieces on the pool and merged; long shared
// beginnings, first differences at every offset of a word, and a few paths
// that need the full comparison must still give path order.
TEST(IndexSearch, AllPathsOfALargeIndexAgreesWithPathOrder) {
  const bool windows = platform::kNativePathStyle == platform::PathStyle::kWindows;
  const std::string root = windows ? "C:\\" : "/";
  const std::string sep = windows ? "\\" : "/";
  const char* folders[] = {"a", "B", "a b", "a.txt", "..", "\xC3\xA9", "shared folder with a long name"};
  Paths files;
  // The 40000 paths share a long beginning, and every 13th gains a doubled separator and a dot
  // part. The leaf's prefix of 0 to 10 x characters moves the first difference across offsets, and
  // the expected list sorts the map's keys with compare_paths.
  for (uint32_t i = 0; i < 40000; ++i) {
    std::string path = root + "shared folder with a long name" + sep + folders[i % 7];
    if (i % 13 == 0) path += sep + sep + ".";
    path += sep + std::string(i % 11, 'x') + std::to_string((i * 7919u) % 100003u);
    files.push_back(path);
  }
  IndexEngine engine;
  add(engine, files);
  EXPECT_EQ(engine.all_paths(), sorted_by_path_order(map_order(engine)));
}

// The names' scores by the plain definition, for comparison with the
// block-wise matcher.
std::vector<ScoredEntry> reference_scores(const std::vector<std::string>& names,
                                          const std::vector<QueryWord>& words) {
  // Names are scored in order against to_lower of the whole name, adding each word's weight on a
  // match and keeping only positive scores, so entries come out in index order.
  std::vector<ScoredEntry> out;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string lowered = to_lower(names[i]);
    uint64_t score = 0;
    for (const QueryWord& word : words) {
      if (lowered.find(word.text) != std::string::npos) score += word.weight;
    }
    if (score > 0) out.push_back({static_cast<uint32_t>(i), score});
  }
  return out;
}

TEST(ScoreNames, AgreesWithThePlainDefinitionAcrossChunksAndBlocks) {
  const char* parts[] = {"Report", "report",  "LOG", "x",      "\u00C4rger", "\u039F\u0394\u039F\u03A3",
                         "_",      ".",       "txt", "\u0130", "e\u0301",    "2024",
                         "Photo",  "archive", " ",   "\u03A3"};
  std::vector<std::string> names;
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const int length = 1 + static_cast<int>((state = state * 1103515245 + 12345) >> 16) % 9;
    for (int p = 0; p < length; ++p) name += parts[((state = state * 1103515245 + 12345) >> 16) % 16];
    names.push_back(name);
  }
  names.push_back("");
  // Small pieces, so that many piece borders fall among the names.
  constexpr size_t kPerMark = 37;
  std::string arena;
  std::vector<uint64_t> marks;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i % kPerMark == 0) marks.push_back(arena.size());
    arena += names[i];
    arena.push_back(FileMap::kNameEnd);
  }
  const NameList list{arena, FileMap::kNameEnd, kPerMark, marks};
  for (const char* query : {"report", "log txt log", "\u00E4rger x", "\u03BF\u03B4\u03BF\u03C2",
                            "i\u0307 2024", "photo.txt", "ARCHIVE_report.LOG", "\u03C3", "zzz"}) {
    const std::vector<QueryWord> words = query_words(query);
    std::vector<ScoredEntry> scored;
    // score_names must give the same entries, scores and order as the reference, including no
    // entries at all for zzz.
    score_names(list, words, scored);
    const std::vector<ScoredEntry> expected = reference_scores(names, words);
    ASSERT_EQ(scored.size(), expected.size()) << query;
    for (size_t i = 0; i < scored.size(); ++i) {
      ASSERT_EQ(scored[i].entry, expected[i].entry) << query << " #" << i;
      ASSERT_EQ(scored[i].score, expected[i].score) << query << " #" << i;
    }
  }
}

TEST(IndexSearch, FindsEntriesOfEarlierScansOfOtherRootsWithoutLimit) {
  TempFolder one;
  TempFolder two;
  for (int i = 0; i < 3000; ++i) one.file("f" + std::to_string(i) + "_match.txt");
  two.file("sub/other_match.txt");
  IndexEngine engine;
  ASSERT_EQ(engine.scan(one.root_text()), 3000u);
  ASSERT_EQ(engine.scan(two.root_text()), 1u);
  const Paths found = engine.search("MATCH");
  // All 3000 names of the first root and the one name of the second match, so search keeps earlier
  // roots' records and puts no cap on results.
  EXPECT_EQ(found.size(), 3001u);
  EXPECT_NE(std::find(found.begin(), found.end(), two.path("sub/other_match.txt")), found.end());
}

// A search that starts while a scan waits for the exclusive lock must wait
// for that scan's inserts, and then see them.
TEST(IndexSearch, SearchStartedWhileAScanWaitsSeesItsRecords) {
  TempFolder tree;
  tree.file("fresh_record.txt");
  IndexEngine engine;
  // lock_for_testing exposes the counts of waiting writers and blocked readers, which the waits
  // below use to order the three threads.
  const WriterPreferringLock& lock = engine.index->lock_for_testing();

  std::atomic<bool> release_reader{false};
  std::atomic<bool> reader_holds{false};
  std::thread reader([&] {
    engine.index->with_read_locked([&](const FileMap&) {
      reader_holds = true;
      while (!release_reader) std::this_thread::yield();
    });
  });
  while (!reader_holds) std::this_thread::yield();

  // The scan needs the exclusive lock, which the reader holds, so the wait below lasts until
  // writers_waiting shows the scan queued.
  std::thread scanner([&] { EXPECT_EQ(engine.scan(tree.root_text()), 1u); });
  while (lock.writers_waiting() == 0) std::this_thread::yield();

  std::atomic<bool> search_done{false};
  Paths found;
  std::thread searcher([&] {
    found = engine.search("fresh");
    search_done = true;
  });
  while (lock.readers_blocked() == 0 && !search_done) std::this_thread::yield();
  EXPECT_FALSE(search_done) << "a new reader got past a waiting writer";

  release_reader = true;
  reader.join();
  scanner.join();
  searcher.join();
  // Once the reader lets go, the scan inserts first and the search then sees the new record.
  EXPECT_EQ(found, Paths{tree.path("fresh_record.txt")});
}

}  // namespace
}  // namespace tindral
