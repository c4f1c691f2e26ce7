#ifndef TINDRAL_TINDRAL_SEARCH_FILES_H_
#define TINDRAL_TINDRAL_SEARCH_FILES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tindral {

class IndexEngine;

// One hit as the page receives it. The fields are in their reply order.
struct SearchResult {
  std::string id;              // result_id of file_path
  std::string filename;        // strict text of the file name, case kept; "" when not Unicode
  std::string file_path;       // the full path, each ill-formed unit as U+FFFD
  std::string extension;       // strict text of the extension, lower-cased
  uint64_t size_bytes = 0;     // from a metadata read at search time; 0 when it fails
  std::string size_formatted;  // format_size of size_bytes
  std::string modified_date;   // format_modified_date, or "Unknown" when the read fails
  std::optional<std::string> smart_alias;
  std::optional<std::string> client_name;
  std::optional<std::string> doc_type;
  std::optional<std::string> year;
  bool needs_renaming = false;
  std::optional<std::string> suggested_name;
  float match_score = 1.0f;
};

// The reply of a search.
struct SearchResponse {
  std::string query;           // as received
  std::string scope;           // as received
  uint64_t total_scanned = 0;  // what this call's scan of `scope` counted
  uint64_t match_count = 0;    // results.size()
  double latency_ms = 0;       // from before the scan to after the last record
  std::vector<SearchResult> results;
};

// Rescans `scope` into `engine`, then answers `query` over the whole index:
// every path in path order when the trimmed query is empty, else the engine's
// ranked matches. An `extension_filter` that is set and, trimmed and
// lower-cased, is neither empty nor "all" keeps only the files whose extension
// equals it. Each kept path is read from the disk once for its size and date,
// the records built on the global ParallelPool in the list's order, and the
// local time zone read once for all of them. Never fails. Takes the index
// lock only inside the engine's scan and query calls; the metadata reads run
// without it.
SearchResponse run_search(IndexEngine& engine, std::string_view scope, std::string_view query,
                          std::optional<std::string_view> extension_filter);

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_SEARCH_FILES_H_
