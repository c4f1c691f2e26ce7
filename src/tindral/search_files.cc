#include "tindral/search_files.h"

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

// The record of one path, or nothing when the filter drops it.
std::optional<SearchResult> build_result(const std::string& path, const std::optional<std::string>& filter) {
  SearchResult record;
  record.filename = file_name_text(path, platform::kNativePathStyle);
  record.extension = extension_text(path, platform::kNativePathStyle);
  // The filter goes first, so a dropped path costs no metadata read.
  if (filter.has_value() && record.extension != *filter) return std::nullopt;
  const Result<platform::FileMetadata> metadata = platform::file_metadata(path);
  if (metadata.ok()) {
    record.size_bytes = metadata->size;
    record.modified_date = format_modified_date_as_read(metadata->last_write_file_time);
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
  // The engine lower-cases and splits the query itself, untrimmed.
  const std::vector<std::string> paths = query_is_empty ? engine.all_paths() : engine.search(query);

  // One read of the zone serves every record of this search; the next search
  // reads it again.
  platform::read_local_time_zone();
  std::vector<SearchResult> results = parallel_filter_map<SearchResult>(
      ParallelPool::global(), paths.size(), [&](size_t i) { return build_result(paths[i], filter); });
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
