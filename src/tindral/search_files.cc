#include "tindral/search_files.h"

#include <algorithm>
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

// Fills `record`, default until now, for `path`, which the filter kept.
void fill_result(SearchResult& record, const std::string& path, platform::MetadataReader& reader) {
  record.filename = file_name_text(path, platform::kNativePathStyle);
  record.extension = extension_text(path, platform::kNativePathStyle);
  const Result<platform::FileMetadata> metadata = reader.read(path);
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
}

// The records of `paths` (of those at `kept`, when a filter chose them), in
// their order. The list is made whole first and each pool thread fills its
// own records in place: building them apart and joining them would move
// every record once more, on one thread.
std::vector<SearchResult> build_results(const std::vector<std::string>& paths,
                                        const std::optional<std::vector<uint32_t>>& kept) {
  const size_t count = kept.has_value() ? kept->size() : paths.size();
  std::vector<SearchResult> results;
  results.reserve(count);
  platform::advise_large_pages(results.data(), count * sizeof(SearchResult));
  results.resize(count);
  const auto path_of = [&](size_t k) -> const std::string& {
    return paths[kept.has_value() ? (*kept)[k] : k];
  };
  ParallelPool& pool = ParallelPool::global();
  // Several pieces per thread even out folders of slow and fast files.
  const size_t wanted = pool.thread_count() * 8;
  const size_t piece_size = std::max<size_t>(1, (count + wanted - 1) / wanted);
  const size_t pieces = (count + piece_size - 1) / piece_size;
  pool.run(pieces, [&](size_t piece) {
    // Paths in path order come folder by folder, so the reader of a piece
    // opens each folder about once.
    platform::MetadataReader reader;
    const size_t end = std::min(count, (piece + 1) * piece_size);
    for (size_t k = piece * piece_size; k < end; ++k) fill_result(results[k], path_of(k), reader);
  });
  return results;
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
  // The filter goes first, so a dropped path costs no metadata read.
  std::optional<std::vector<uint32_t>> kept;
  if (filter.has_value()) {
    kept = parallel_filter_map<uint32_t>(ParallelPool::global(), paths.size(), [&](size_t i) {
      return extension_text(paths[i], platform::kNativePathStyle) == *filter
                 ? std::optional(static_cast<uint32_t>(i))
                 : std::nullopt;
    });
  }
  std::vector<SearchResult> results = build_results(paths, kept);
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
