#include "tindral/search_files.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "platform/fs.h"
#include "platform/path_style.h"
#include "platform/system.h"
#include "platform/wtf8.h"
#include "tindral/format.h"
#include "tindral/index_engine.h"
#include "tindral/parallel_pool.h"
#include "tindral/path_text.h"
#include "tindral/result_id.h"
#include "tindral/unicode.h"
#include "tindral/walk.h"

namespace tindral {
namespace {

// No filter for an absent filter, nor for one that is empty or "all" once
// trimmed and lower-cased.
std::optional<std::string> settle_filter(std::optional<std::string_view> extension_filter) {
  if (!extension_filter.has_value()) return std::nullopt;
  std::string filter = to_lower(trim_white_space(*extension_filter));
  if (filter.empty() || filter == "all") return std::nullopt;
  return filter;
}

// Whole seconds and nanoseconds between the readings, zero when the second is
// not later, in milliseconds.
double elapsed_ms(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
  if (end <= start) return 0.0;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanoseconds = elapsed - seconds;
  return (static_cast<double>(nanoseconds.count()) / 1e9 + static_cast<double>(seconds.count())) * 1000.0;
}

// Each search reads the zone once and counts as a new reading here, so that
// a thread's remembered date text never outlives the reading it came from.
std::atomic<uint64_t> zone_readings{0};

// The date text of a last-write time by the zone as last read. The files of
// a folder, which a pool piece holds one after another, often share their
// second, so each thread keeps its last text and formats only on a change.
std::string modified_date_text(int64_t file_time, uint64_t reading) {
  struct Last {
    uint64_t reading = 0;
    int64_t seconds = 0;
    std::string text;
  };
  thread_local Last last;
  const int64_t seconds = unix_seconds_from_file_time(file_time);
  if (last.text.empty() || last.reading != reading || last.seconds != seconds) {
    last.text = format_modified_date_as_read(file_time);
    last.reading = reading;
    last.seconds = seconds;
  }
  return last.text;
}

// The record of one path, or nothing when the filter drops it.
std::optional<SearchResult> build_result(std::string_view path, const std::optional<std::string>& filter,
                                         uint64_t reading) {
  SearchResult record;
  record.filename = file_name_text(path, platform::kNativePathStyle);
  record.extension = extension_text(path, platform::kNativePathStyle);
  // The filter goes first, so a dropped path costs no metadata read.
  if (filter.has_value() && record.extension != *filter) return std::nullopt;
  const Result<platform::FileMetadata> metadata = platform::file_metadata(path);
  if (metadata.ok()) {
    record.size_bytes = metadata->size;
    record.modified_date = modified_date_text(metadata->last_write_file_time, reading);
  } else {
    record.size_bytes = 0;
    record.modified_date = "Unknown";
  }
  record.file_path = platform::lossy_path_text(path, platform::kNativePathStyle);
  record.id = result_id(record.file_path);
  record.size_formatted = format_size(record.size_bytes);
  return record;
}

}  // namespace

SearchResponse run_search(IndexEngine& engine, std::string_view scope, std::string_view query,
                          std::optional<std::string_view> extension_filter) {
  const auto start = std::chrono::steady_clock::now();
  const uint64_t total_scanned = engine.scan(scope);
  // Lower-casing never empties a text, so the trimmed query alone decides.
  const bool query_is_empty = trim_white_space(query).empty();
  const std::optional<std::string> filter = settle_filter(extension_filter);
  // The whole index comes as one buffer rather than a string per path.
  PathList paths;
  if (query_is_empty) {
    paths = engine.all_path_list();
  } else {
    // The engine lower-cases and splits the query itself, untrimmed.
    for (const std::string& path : engine.search(query)) paths.push_back(path);
  }

  // One read of the zone serves every record of this search; the next search
  // reads it again.
  platform::read_local_time_zone();
  const uint64_t reading = zone_readings.fetch_add(1) + 1;
  std::vector<SearchResult> results =
      parallel_filter_map<SearchResult>(ParallelPool::global(), paths.size(),
                                        [&](size_t i) { return build_result(paths[i], filter, reading); });
  const auto end = std::chrono::steady_clock::now();

  SearchResponse response;
  response.query = std::string(query);
  response.scope = std::string(scope);
  response.total_scanned = total_scanned;
  response.match_count = results.size();
  response.latency_ms = elapsed_ms(start, end);
  response.results = std::move(results);
  return response;
}

}  // namespace tindral
