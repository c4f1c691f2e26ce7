/*
 * Runs run_search against real temporary folders and checks the SearchResponse it returns. Each
 * test builds a tree with TempFolder, makes an IndexEngine and passes a scope, a query and an
 * optional extension filter; expect_consistent then checks what every response must hold, and
 * paths_of and names_of turn the results into vectors that can be compared. One engine keeps what
 * it has indexed from call to call, so the order of run_search calls inside a test matters: an
 * earlier scan decides what a later one can still find, even after a file is deleted or the scope
 * changes.
 */
#include "tindral/search_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/path_style.h"
#include "support/temp_folder.h"
#include "tindral/index_engine.h"
#include "tindral/result_id.h"

namespace tindral {
namespace {

using test_support::TempFolder;

// Full paths in the order the response gives them, so comparing them checks the order as well.
std::vector<std::string> paths_of(const SearchResponse& response) {
  std::vector<std::string> out;
  for (const SearchResult& r : response.results) out.push_back(r.file_path);
  return out;
}

// Bare file names, compared after sorting wherever a test does not set the order.
std::vector<std::string> names_of(const SearchResponse& response) {
  std::vector<std::string> out;
  for (const SearchResult& r : response.results) out.push_back(r.filename);
  return out;
}

// What every response promises whatever it holds.
void expect_consistent(const SearchResponse& response) {
  // The count must agree with the results actually returned.
  EXPECT_EQ(response.match_count, response.results.size());
  EXPECT_GE(response.latency_ms, 0.0);
  for (const SearchResult& r : response.results) {
    // The id is derived from the path text alone, so two results whose paths read the same share
    // one id.
    EXPECT_EQ(r.id, result_id(r.file_path)) << r.file_path;
    // Search fills none of these fields, so each must be empty or unset.
    EXPECT_FALSE(r.smart_alias || r.client_name || r.doc_type || r.year || r.suggested_name) << r.file_path;
    EXPECT_FALSE(r.needs_renaming) << r.file_path;
    // No ranking: every match scores exactly 1.0.
    EXPECT_EQ(r.match_score, 1.0f) << r.file_path;
  }
}

// Three queries that hold only white space (ASCII characters, then no-break and ideographic
// spaces) must act like the empty query and list every file.
TEST(SearchFilesTest, EmptyAndWhiteSpaceQueriesListEveryPathInPathOrder) {
  TempFolder tree;
  tree.file("b.txt", 10);
  tree.file("a/z.txt", 1280);
  tree.file("a b.txt");
  tree.file("A.txt");
  tree.file("c.PDF", 2048);
  // A.txt precedes a because upper case sorts first, and a/z.txt precedes "a b.txt" although a
  // space byte is below either separator, which fits an order that compares one path component at
  // a time.
  const std::vector<std::string> in_path_order = {
      tree.path("A.txt"), tree.path("a/z.txt"), tree.path("a b.txt"), tree.path("b.txt"), tree.path("c.PDF"),
  };
  IndexEngine engine;
  for (const std::string query : {"", " \t\n", "\u00A0\u3000 "}) {
    const SearchResponse response = run_search(engine, tree.root_text(), query, std::nullopt);
    expect_consistent(response);
    EXPECT_EQ(response.query, query);
    EXPECT_EQ(response.scope, tree.root_text());
    // Five files; the folder a is not counted.
    EXPECT_EQ(response.total_scanned, 5u);
    EXPECT_EQ(paths_of(response), in_path_order) << "query '" << query << "'";
  }

  const SearchResponse response = run_search(engine, tree.root_text(), "", std::nullopt);
  ASSERT_EQ(response.results.size(), 5u);
  // Index 1 is a/z.txt in the order above.
  const SearchResult& z = response.results[1];
  EXPECT_EQ(z.filename, "z.txt");
  EXPECT_EQ(z.extension, "txt");
  EXPECT_EQ(z.size_bytes, 1280u);
  // 1280 / 1024 = 1.25 KB, which is shown with one decimal as 1.2.
  EXPECT_EQ(z.size_formatted, "1.2 KB");
  EXPECT_NE(z.modified_date, "Unknown");
  const SearchResult& c = response.results[4];
  EXPECT_EQ(c.filename, "c.PDF");
  // The extension loses its dot and is lower-cased, while the file name keeps its case.
  EXPECT_EQ(c.extension, "pdf");
  EXPECT_EQ(c.size_formatted, "2.0 KB");
}

TEST(SearchFilesTest, QueryGoesToTheEngineAsReceived) {
  TempFolder tree;
  tree.file("annual_REPORT.pdf");
  tree.file("report.txt");
  tree.file("notes.txt");
  IndexEngine engine;
  const SearchResponse response = run_search(engine, tree.root_text(), "  Report\t", std::nullopt);
  expect_consistent(response);
  EXPECT_EQ(response.query, "  Report\t");
  std::vector<std::string> names = names_of(response);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"annual_REPORT.pdf", "report.txt"}));
}

// A nullopt filter means no filter was given at all.
struct FilterCase {
  const char* name;
  std::optional<std::string> filter;
  std::vector<std::string> names;  // in path order
};

TEST(SearchFilesTest, ExtensionFilters) {
  TempFolder tree;
  // On POSIX, "a." (a name with nothing after its dot) goes third, where path order puts it: 'R' <
  // 'S' < 'a' < 'r'.
  std::vector<std::string> all = {"README", "S.PDF", "r.pdf", "t.doc", "u.docx", "v.txt"};
  // Windows drops a trailing dot from a new file's name.
  if (platform::kNativePathStyle == platform::PathStyle::kPosix) all.insert(all.begin() + 2, "a.");
  for (const std::string& name : all) tree.file(name);
  // Empty, blank and any-case "ALL" filters all mean no filter; every other filter is trimmed,
  // lower-cased and must equal the extension exactly, so a leading dot or a prefix never matches.
  const FilterCase cases[] = {
      {"no filter", std::nullopt, all},
      {"empty filter", "", all},
      {"white space only", " \t", all},
      {"ALL with spaces", "  ALL\t", all},
      {"PDF whatever the case on disk", "PDF", {"S.PDF", "r.pdf"}},
      {"trimmed and lower-cased", " Pdf\u3000", {"S.PDF", "r.pdf"}},
      {"a dot never matches", ".pdf", {}},
      {"doc is not docx", "doc", {"t.doc"}},
      {"docx is not doc", "docx", {"u.docx"}},
      {"unknown extension", "xls", {}},
  };
  IndexEngine engine;
  for (const auto& row : cases) {
    // The view points into row.filter, which lives as long as cases, for the whole call.
    const std::optional<std::string_view> filter =
        row.filter ? std::optional<std::string_view>(*row.filter) : std::nullopt;
    const SearchResponse response = run_search(engine, tree.root_text(), "", filter);
    expect_consistent(response);
    EXPECT_EQ(names_of(response), row.names) << row.name;
  }
}

// A file that was indexed and then deleted still comes back from the index, but with no size and
// no date because its metadata can no longer be read.
TEST(SearchFilesTest, DeletedFileIsListedWithoutSizeOrDate) {
  TempFolder tree;
  tree.file("kept.txt", 5);
  tree.file("gone.txt", 5000);
  IndexEngine engine;
  // This first scan is what puts gone.txt into the index.
  ASSERT_EQ(run_search(engine, tree.root_text(), "", std::nullopt).total_scanned, 2u);
  std::filesystem::remove(tree / "gone.txt");

  const SearchResponse response = run_search(engine, tree.root_text(), "gone", std::nullopt);
  expect_consistent(response);
  // Only kept.txt is found on disk this time.
  EXPECT_EQ(response.total_scanned, 1u);
  ASSERT_EQ(response.results.size(), 1u);
  const SearchResult& gone = response.results[0];
  EXPECT_EQ(gone.file_path, tree.path("gone.txt"));
  EXPECT_EQ(gone.size_bytes, 0u);
  EXPECT_EQ(gone.size_formatted, "0 B");
  EXPECT_EQ(gone.modified_date, "Unknown");
}

// total_scanned counts only the files under the current scope, while the results come from
// everything the engine has indexed so far.
TEST(SearchFilesTest, FindsEntriesOfEarlierScansOfOtherRoots) {
  TempFolder first;
  TempFolder second;
  first.file("old_report.txt");
  second.file("new_report.txt");
  second.file("other.txt");
  IndexEngine engine;
  // Indexes old_report.txt under the first root.
  EXPECT_EQ(run_search(engine, first.root_text(), "", std::nullopt).total_scanned, 1u);

  const SearchResponse response = run_search(engine, second.root_text(), "report", std::nullopt);
  expect_consistent(response);
  EXPECT_EQ(response.total_scanned, 2u);
  std::vector<std::string> names = names_of(response);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"new_report.txt", "old_report.txt"}));

  // A scope that does not exist scans nothing, and the index still answers.
  const SearchResponse missing = run_search(engine, second.path("missing"), "", std::nullopt);
  expect_consistent(missing);
  EXPECT_EQ(missing.total_scanned, 0u);
  // Three results: old_report.txt, new_report.txt and other.txt from the two earlier scans.
  EXPECT_EQ(missing.results.size(), 3u);
}

// A name that is not Unicode: raw bytes on Linux, an unpaired surrogate on
// Windows. Its file name is empty, its extension is still read, and its path
// shows U+FFFD, so two such names can share a path text and an id.
TEST(SearchFilesTest, NamesThatAreNotUnicode) {
  // The Linux names start with bytes that cannot begin UTF-8; the Windows names are lone high and
  // low surrogates.
  TempFolder tree;
  const bool windows = platform::kNativePathStyle == platform::PathStyle::kWindows;
  const std::filesystem::path first =
      windows ? std::filesystem::path(std::wstring{wchar_t(0xD800), L'.', L't', L'x', L't'})
              : std::filesystem::path(std::string("\xFF.txt"));
  const std::filesystem::path second =
      windows ? std::filesystem::path(std::wstring{wchar_t(0xDC00), L'.', L't', L'x', L't'})
              : std::filesystem::path(std::string("\xFE.txt"));
  for (const auto& name : {first, second}) {
    const std::filesystem::path full = tree.root() / name;
    // One byte, so each file reports a size of 1.
    std::ofstream(full, std::ios::binary).put('x');
    std::error_code error;
    if (!std::filesystem::exists(full, error))
      GTEST_SKIP() << "this file system cannot store a name that is not Unicode (Wine cannot store an "
                      "unpaired surrogate)";
  }
  IndexEngine engine;
  // The upper-case filter still matches because filters are lower-cased.
  const SearchResponse response = run_search(engine, tree.root_text(), "", std::string_view("TXT"));
  expect_consistent(response);
  ASSERT_EQ(response.results.size(), 2u);
  // Both bad characters show as U+FFFD, so both paths read the same.
  const std::string shown = tree.path("\uFFFD.txt");
  for (const SearchResult& r : response.results) {
    EXPECT_EQ(r.filename, "");
    EXPECT_EQ(r.extension, "txt");
    EXPECT_EQ(r.file_path, shown);
    EXPECT_EQ(r.size_bytes, 1u);
  }
  // Identical path texts give identical ids.
  EXPECT_EQ(response.results[0].id, response.results[1].id);
}

}  // namespace
}  // namespace tindral
